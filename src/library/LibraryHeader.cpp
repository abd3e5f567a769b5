/*
 * Lays out the Library's title, count line and search field in one row of fixed height. The header
 * keeps no title, count or query of its own: callers push each change in, and the labels hold the
 * result.
 */
#include "library/LibraryHeader.h"

#include "design/DS.h"
#include "library/LibrarySearchField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

LibraryHeader::LibraryHeader(QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(this))
    , count_(new QLabel(this))
    , search_(new LibrarySearchField(this)) {
    setFixedHeight(70);
    auto* row = new QHBoxLayout(this);
    // The search field keeps 3 points around itself for its focus glow, so the right margin is
    // shortened by them and the visible field ends 22 points from the edge.
    row->setContentsMargins(22, 14, 22 - 3, 0);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setFont(DS::systemFont(16, QFont::Bold));
    // A title that contains markup, as a tag's text may, shows its characters as typed.
    title_->setTextFormat(Qt::PlainText);
    count_->setFont(DS::systemFont(11));
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, DS::Graphite::g300);
    count_->setPalette(palette);
    texts->addStretch(1);
    texts->addWidget(title_);
    texts->addWidget(count_);
    texts->addStretch(1);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(search_, 0, Qt::AlignVCenter);
}

void LibraryHeader::setTitle(const QString& title) {
    title_->setText(title);
}

void LibraryHeader::setCount(qsizetype count, const QString& query) {
    count_->setText(countLine(count, query));
}

QString LibraryHeader::countLine(qsizetype count, const QString& query) {
    const bool searching = !query.isEmpty();
    const char* noun =
        searching ? (count == 1 ? "match" : "matches") : (count == 1 ? "capture" : "captures");
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(noun));
}

void LibraryHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The last row of pixels inside the widget: y = 69 at the fixed height of 70.
    p.fillRect(QRectF(0, height() - 1, width(), 1), QColor(255, 255, 255, 15));
}
