/*
 * Keeps two text labels in step with a document. Changes to its base image or its annotations both
 * lead to one refresh, which rewrites both texts and then fits the widget to them. The text
 * builders are static and use only their arguments, so they need no widget.
 */
#include "annotate/window/AnnotateStatusChips.h"

#include "annotate/document/AnnotateDocument.h"
#include "design/DS.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// One chip: grey medium text on a faint rounded plate, 24 points high.
QLabel* makeChip(QWidget* parent) {
    auto* chip = new QLabel(parent);
    chip->setFont(DS::systemFont(11, QFont::Medium));
    chip->setFixedHeight(24);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255,255,255,13);"
                                       " border-radius: 7px; padding: 0 10px; }")
                            .arg(DS::Graphite::g300.name()));
    return chip;
}

} // namespace

AnnotateStatusChips::AnnotateStatusChips(AnnotateDocument& doc, QWidget* parent)
    : QWidget(parent)
    , doc_(doc)
    , size_(makeChip(this))
    , count_(makeChip(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(6);
    row->addWidget(size_);
    row->addWidget(count_);
    connect(&doc_, &AnnotateDocument::baseChanged, this, &AnnotateStatusChips::refresh);
    connect(&doc_, &AnnotateDocument::annotationsChanged, this, &AnnotateStatusChips::refresh);
    // The signals report later changes only, so the first texts have to be set here.
    refresh();
}

QString AnnotateStatusChips::sizeText(QSize pixels) {
    return QStringLiteral("%1 \u00D7 %2").arg(pixels.width()).arg(pixels.height());
}

std::optional<QString> AnnotateStatusChips::countText(qsizetype count) {
    // A count of 0 gives no text, 1 gives the singular and 2 or more the plural.
    if (count < 1)
        return std::nullopt;
    return QStringLiteral("%1 annotation%2").arg(count).arg(count == 1 ? "" : "s");
}

QString AnnotateStatusChips::shownSizeText() const {
    return size_->text();
}

QString AnnotateStatusChips::shownCountText() const {
    // isHidden() tells whether the chip itself was hidden, so this also answers correctly before
    // the window is on screen, when isVisible() would be false for both chips.
    return count_->isHidden() ? QString() : count_->text();
}

void AnnotateStatusChips::refresh() {
    size_->setText(sizeText(doc_.base().image.size()));
    const auto count = countText(doc_.annotations().size());
    count_->setText(count.value_or(QString()));
    count_->setVisible(count.has_value());
    // The hidden chip takes no room in the row and the texts vary in width, so the widget's size
    // must follow each change.
    adjustSize();
}
