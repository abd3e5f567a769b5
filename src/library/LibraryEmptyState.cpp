/*
 * Builds the centred column of symbol tile, title and wrapped explanation that stands in for an
 * empty grid. Whether the query is empty decides the symbol and both strings: setState applies
 * them, while the static titleFor and textFor compose the words without needing a widget. The
 * constructor ends with setState on two empty strings, so there is content before the owner
 * supplies any.
 */
#include "library/LibraryEmptyState.h"

#include "design/DS.h"
#include "design/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// The 64-point tile that holds the state's symbol.
class LibraryEmptyState::SymbolTile : public QWidget {
public:
    explicit SymbolTile(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(64, 64);
    }
    QString symbol;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(DS::continuousRoundedRect(r, 18), QColor(255, 255, 255, 13));
        p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        // A 1-point pen straddles its path, so the outline is inset by half a point to keep it
        // from being clipped at the tile's edge. The radius shrinks by the same 0.5, from 18 to
        // 17.5, to stay concentric with the fill.
        p.drawPath(DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 17.5));
        Symbols::paint(p, symbol, r, 26, DS::Graphite::g200);
    }
};

LibraryEmptyState::LibraryEmptyState(QWidget* parent)
    : QWidget(parent)
    , tile_(new SymbolTile(this))
    , title_(new QLabel(this))
    , text_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(tile_, 0, Qt::AlignHCenter);
    title_->setFont(DS::systemFont(14, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    // The title quotes what the user typed; plain text keeps a query such as “<b>” from being
    // taken for markup by the label's automatic format detection.
    title_->setTextFormat(Qt::PlainText);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    text_->setFont(DS::systemFont(12));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setMaximumWidth(320);
    text_->setTextFormat(Qt::PlainText);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, DS::Graphite::g300);
    text_->setPalette(palette);
    // Centred by stretches, not by an alignment flag: a wrapping label placed with an
    // alignment is given its preferred width while the column reserves its height for the
    // column's full width, so the wrapped lines are cut short.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(text_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    setState({}, {});
}

QString LibraryEmptyState::titleFor(const QString& query) {
    if (query.isEmpty())
        return QStringLiteral("Nothing here yet");
    return QStringLiteral("No captures match “%1”").arg(query);
}

QString LibraryEmptyState::textFor(const QString& query, const QString& shortcut) {
    if (!query.isEmpty())
        return QStringLiteral("Search looks through the text in your screenshots, AI titles, "
                              "transcripts, and tags.");
    if (shortcut.isEmpty())
        return QStringLiteral("Captures and recordings land here automatically.");
    return QStringLiteral("Captures and recordings land here automatically. Press %1 to take one.")
        .arg(shortcut);
}

void LibraryEmptyState::setState(const QString& query, const QString& shortcut) {
    symbol_ = query.isEmpty() ? QStringLiteral("photo.on.rectangle.angled")
                              : QStringLiteral("magnifyingglass");
    tile_->symbol = symbol_;
    // Assigning the tile's field triggers no repaint, so it is requested here; the labels see to
    // their own in setText.
    tile_->update();
    title_->setText(titleFor(query));
    text_->setText(textFor(query, shortcut));
}
