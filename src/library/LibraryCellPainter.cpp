/*
 * Paints one Library cell and tells where its parts lie, so that drawing and hit testing share the
 * same rectangles. paint() draws the thumbnail block first, with picture, buttons and border, and
 * then the rows of text below it. What varies between frames, such as hover, selection, query and
 * thumbnail, comes in through State. Only the fonts and one shadow image are kept between calls,
 * in static variables without a lock, so painting belongs on one thread.
 */
#include "library/LibraryCellPainter.h"

#include "design/DS.h"
#include "design/Shadow.h"
#include "design/Symbols.h"
#include "export/MediaExport.h"
#include "history/LibrarySearch.h"
#include "library/LibraryCell.h"
#include "library/TagColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kTitleHeight = 17;
constexpr qreal kMetaHeight = 14;
constexpr qreal kSnippetHeight = 30;
constexpr qreal kTagHeight = 18;
constexpr qreal kHoverScale = 1.015;

const QColor kBlockFill(28, 29, 36);
const QColor kGlow(124, 140, 255, 46);
const QColor kSnippetColor(174, 179, 192);
const QColor kMarkFill(124, 140, 255, 89);
const QColor kTitledColor(169, 182, 255);
const QColor kFavoriteColor(245, 183, 0);
const QColor kGifDot(214, 64, 159);

// The cell's fonts and their metrics, made once: cells are painted on every scrolled frame.
struct Fonts {
    QFont title = DS::systemFont(13, QFont::DemiBold);
    QFont meta = DS::systemFont(11);
    QFont small = DS::systemFont(10, QFont::DemiBold); // badges and tag chips
    QFont button = DS::systemFont(11, QFont::DemiBold);
    // The metrics are built from the fonts above, so they must stay declared after them.
    QFontMetricsF titleMetrics{title};
    QFontMetricsF metaMetrics{meta};
    QFontMetricsF smallMetrics{small};
};
const Fonts& fonts() {
    // Made at the first paint and not at program start, since fonts need the application object to
    // exist.
    static const Fonts instance;
    return instance;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The soft shadow under a hovered block, blurred once per block size.
const QImage& liftShadow(QSizeF size, qreal blur) {
    // Holds a single shadow, and another block size replaces it. `blur` is not compared, so all
    // callers must pass the same radius. The returned reference shows the new image after a call
    // with a different size, so it should be drawn at once.
    static QSizeF cachedSize;
    static QImage cached;
    if (cachedSize != size || cached.isNull()) {
        QImage layer(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(DS::continuousRoundedRect(QRectF(QPointF(), size), kRadius), Qt::black);
        // The painter has to let go of the layer before the blur reads it.
        p.end();
        cached = Shadow::blurred(layer, blur, QColor(0, 0, 0, 89));
        cachedSize = size;
    }
    return cached;
}

void paintSpinner(QPainter& painter, QPointF centre, qreal angle) {
    painter.save();
    // Moving to the centre before rotating makes the arc, whose box is centred on the origin, turn
    // in place.
    painter.translate(centre);
    painter.rotate(angle);
    QPen pen(withAlpha(Qt::white, 0.55), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: 270 * 16 = 4320 is three quarters of a circle, and
    // the gap makes the turning visible.
    painter.drawArc(QRectF(-8, -8, 16, 16), 0, 270 * 16);
    painter.restore();
}

// A capsule or rounded label on a dark translucent ground (no backdrop blur on X11).
void paintCapsule(QPainter& painter, const QRectF& r, qreal groundAlpha, qreal rimAlpha) {
    const QPainterPath path = DS::continuousRoundedRect(r, r.height() / 2);
    // Two fills lie on top of each other: a fixed grey ground, then black that `groundAlpha` makes
    // darker.
    painter.fillPath(path, QColor(40, 42, 52, 150));
    painter.fillPath(path, withAlpha(Qt::black, groundAlpha));
    if (rimAlpha > 0) {
        painter.setPen(QPen(withAlpha(Qt::white, rimAlpha), 1));
        painter.setBrush(Qt::NoBrush);
        // The rim is inset by half its pen width so that the line stays inside the capsule, and
        // the radius shrinks as much: 12 becomes 11.5 for a capsule 24 high.
        painter.drawPath(
            DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2 - 0.5));
    }
}

} // namespace

// Must add up the same rows and gaps that paintTexts() steps through. It knows no item, so the tag
// row is counted even for an item without tags, and cells of one grid come out equally high.
qreal LibraryCellPainter::height(bool snippets) {
    qreal h = kThumbHeight + kGap + kTitleHeight + kGap + kMetaHeight + kGap + kTagHeight;
    if (snippets)
        h += kGap + kSnippetHeight;
    return h;
}

QRectF LibraryCellPainter::thumbRect(const QRectF& cell) {
    return QRectF(cell.left(), cell.top(), cell.width(), kThumbHeight);
}

QRectF LibraryCellPainter::pictureBox(const QRectF& cell, const HistoryItem& item) {
    const QRectF block = thumbRect(cell);
    // Media covers the whole block; a picture keeps a margin of 12 on each side, so a block 200
    // wide gives it 176.
    return CaptureKinds::isMedia(item.kind) ? block : block.adjusted(12, 12, -12, -12);
}

// Goes with pictureBox(): media is drawn over the whole box without regard to its proportions, so
// the cache has to deliver it cropped to fill, and pictures whole.
LibraryThumbnailCache::Fit LibraryCellPainter::fit(const HistoryItem& item) {
    return CaptureKinds::isMedia(item.kind) ? LibraryThumbnailCache::Fit::fill
                                            : LibraryThumbnailCache::Fit::inside;
}

QRectF LibraryCellPainter::studioButtonRect(const QRectF& cell) {
    const QRectF block = thumbRect(cell);
    return QRectF(block.left() + 6, block.top() + 6, 74, 24);
}

QRectF LibraryCellPainter::favoriteButtonRect(const QRectF& cell) {
    const QRectF block = thumbRect(cell);
    // With QRectF, right() is the true edge, left plus width. A cell 200 wide starting at 0 puts
    // the button at 200 - 6 - 26 = 168.
    return QRectF(block.right() - 6 - 26, block.top() + 6, 26, 26);
}

// The conditions must stay those of paintControls(), so that only a button on show can be hit:
// Studio on a hovered recording, the star on hover or while the item is a favourite. Studio is
// tested first and would win if a very narrow cell made the two overlap.
LibraryCellPainter::Button LibraryCellPainter::buttonAt(const QRectF& cell, const HistoryItem& item,
                                                        bool hovering, QPointF point) {
    if (hovering && item.kind == CaptureKind::recording && studioButtonRect(cell).contains(point))
        return Button::studio;
    if ((hovering || item.isFavorite()) && favoriteButtonRect(cell).contains(point))
        return Button::favorite;
    return Button::none;
}

void LibraryCellPainter::paint(QPainter& painter, const QRectF& cell, const HistoryItem& item,
                               const State& state) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // paintBlock() undoes its own transform, so the texts keep their size and place while the
    // hovered block grows.
    paintBlock(painter, thumbRect(cell), item, state);
    paintTexts(painter, cell, item, state);
    painter.restore();
}

void LibraryCellPainter::paintBlock(QPainter& painter, const QRectF& block, const HistoryItem& item,
                                    const State& state) {
    // Painted before the hover transform and 3 beyond the block on every side, so the grid has to
    // leave that much room around a cell.
    if (state.selected)
        painter.fillPath(DS::continuousRoundedRect(block.adjusted(-3, -3, 3, 3), 15), kGlow);

    painter.save();
    if (state.hovering) {
        const QImage& shadow = liftShadow(block.size(), 12);
        // The radius must be the one given to liftShadow(), as the padding is what the blur adds
        // around the block. The image starts that far up and left, then moves 6 down so the shadow
        // falls below.
        const int pad = Shadow::padding(12);
        painter.drawImage(block.topLeft() + QPointF(-pad, -pad + 6), shadow);
        // Scales about the block's centre and not the painter's origin: a block 200 wide becomes
        // 203, with 1.5 more on each side. What follows, down to the border, grows with it.
        painter.translate(block.center());
        painter.scale(kHoverScale, kHoverScale);
        painter.translate(-block.center());
    }
    const QPainterPath shape = DS::continuousRoundedRect(block, kRadius);
    painter.fillPath(shape, kBlockFill);
    // This inner save keeps the clip to the picture and the play badge. It is restored before the
    // controls and the border, which would otherwise be cut at the rounded edge.
    painter.save();
    painter.setClipPath(shape);
    paintPicture(painter, block, block, item, state);
    if (item.kind == CaptureKind::recording || item.kind == CaptureKind::gif) {
        if (state.hovering) {
            const QRectF badge(block.center() - QPointF(18, 18), QSizeF(36, 36));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 42, 52, 150));
            painter.drawEllipse(badge);
            painter.setBrush(withAlpha(Qt::black, 0.3));
            painter.drawEllipse(badge);
            Symbols::paint(painter, "play.fill", badge, 13, Qt::white);
        }
    }
    painter.restore();
    paintControls(painter, block, item, state);

    QPen border;
    if (state.selected) {
        border = QPen(DS::accent, 2);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        // As with the capsule's rim, the inset is half the pen width: 1 for this pen of 2, and 0.5
        // for the thinner border below.
        painter.drawPath(DS::continuousRoundedRect(block.adjusted(1, 1, -1, -1), kRadius - 1));
    } else {
        border = QPen(withAlpha(Qt::white, state.hovering ? 0.14 : 0.06), 1);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            DS::continuousRoundedRect(block.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
    }
    painter.restore();
}

void LibraryCellPainter::paintPicture(QPainter& painter, const QRectF& cell, const QRectF& block,
                                      const HistoryItem& item, const State& state) {
    using ThumbState = LibraryThumbnailCache::Thumb::State;
    const QRectF box = pictureBox(cell, item);
    switch (state.thumb.state) {
    case ThumbState::loading:
        // The angle comes from the caller, which has to advance it and repaint for the spinner to
        // turn.
        paintSpinner(painter, block.center(), state.spinnerAngle);
        return;
    case ThumbState::failed:
        // The file is missing or unreadable: a still placeholder instead of a spinner that
        // would never stop.
        Symbols::paint(painter, CaptureKinds::isMedia(item.kind) ? "film" : "photo", block, 26,
                       withAlpha(DS::Graphite::g400, 0.8));
        return;
    case ThumbState::ready:
        break;
    }
    const QImage& image = state.thumb.image;
    const QSizeF size = image.deviceIndependentSize();
    QRectF target;
    if (CaptureKinds::isMedia(item.kind)) {
        target = box;
    } else {
        // Fits the whole picture into the box and also enlarges small ones: 40 × 20 in a box of
        // 176 × 100 grows by 4.4, the smaller of the two factors, to 176 × 88.
        const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        // A plain shadow, painted before the picture so that only its edges show: 1 at each side
        // and 4 below.
        painter.fillRect(target.translated(0, 3).adjusted(-1, 0, 1, 1), QColor(0, 0, 0, 50));
    }
    painter.drawImage(target, image);
}

void LibraryCellPainter::paintControls(QPainter& painter, const QRectF& block,
                                       const HistoryItem& item, const State& state) {
    // The rectangle functions use a cell's left, top and width but not its height, so the block
    // itself can stand in for the cell.
    const QRectF cell(block.topLeft(), QSizeF(block.width(), block.height()));
    if (state.hovering && item.kind == CaptureKind::recording) {
        const QRectF r = studioButtonRect(cell);
        paintCapsule(painter, r, 0.35, 0.15);
        painter.setPen(Qt::white);
        Symbols::paint(painter, "wand.and.stars", QRectF(r.left() + 9, r.top(), 12, r.height()), 11,
                       Qt::white);
        painter.setFont(fonts().button);
        // The text begins 25 in, after the symbol's 9 + 12 and a gap of 4, which leaves 74 - 25 -
        // 9 = 40 for the word.
        painter.drawText(r.adjusted(25, 0, -9, 0), Qt::AlignVCenter | Qt::AlignLeft, "Studio");
    }
    if (state.hovering || item.isFavorite()) {
        const QRectF r = favoriteButtonRect(cell);
        // Only the outline star gets a dark disc behind it; the filled one is drawn straight on
        // the picture.
        if (!item.isFavorite()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Qt::black, 0.35));
            painter.drawEllipse(r);
        }
        Symbols::paint(painter, item.isFavorite() ? "star.fill" : "star", r, 12,
                       item.isFavorite() ? kFavoriteColor : withAlpha(Qt::white, 0.85));
    }
    if (item.duration) {
        const QString text = MediaExport::durationString(*item.duration);
        const QFont& font = fonts().small;
        const qreal textWidth = fonts().smallMetrics.horizontalAdvance(text);
        // Padding, dot, gap, text, padding: a text 30 wide gives a badge of 55. The text's offset
        // of 18 below is the first three of these, so they have to change together.
        const qreal width = 7 + 6 + 5 + textWidth + 7;
        const QRectF r(block.right() - 8 - width, block.bottom() - 8 - 20, width, 20);
        painter.fillPath(DS::continuousRoundedRect(r, 6), QColor(15, 16, 21, 184));
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.kind == CaptureKind::gif ? kGifDot : DS::record);
        painter.drawEllipse(QRectF(r.left() + 7, r.center().y() - 3, 6, 6));
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QRectF(r.left() + 18, r.top(), textWidth + 1, r.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

void LibraryCellPainter::paintTexts(QPainter& painter, const QRectF& cell, const HistoryItem& item,
                                    const State& state) {
    // `y` walks down the rows, and each step must match a term in height().
    qreal y = cell.top() + kThumbHeight + kGap;
    qreal x = cell.left();
    if (item.title) {
        Symbols::paint(painter, "sparkle", QRectF(x, y, 12, kTitleHeight), 10, kTitledColor);
        // The title gives up these 18 to the symbol; its rectangle, and so the width it is elided
        // to, is measured from the new `x`.
        x += 12 + 6;
    }
    const QFont& titleFont = fonts().title;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    const QRectF titleRect(x, y, cell.right() - x, kTitleHeight);
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fonts().titleMetrics.elidedText(LibraryCell::title(item), Qt::ElideRight,
                                                     titleRect.width()));
    y += kTitleHeight + kGap;

    const QFont& metaFont = fonts().meta;
    painter.setFont(metaFont);
    painter.setPen(DS::Graphite::g300);
    const QRectF metaRect(cell.left(), y, cell.width(), kMetaHeight);
    painter.drawText(
        metaRect, Qt::AlignVCenter | Qt::AlignLeft,
        fonts().metaMetrics.elidedText(LibraryCell::meta(item), Qt::ElideRight, metaRect.width()));
    y += kMetaHeight + kGap;

    if (!state.query.isEmpty()) {
        if (const std::optional<QString> snippet = LibrarySearch::snippet(item, state.query)) {
            QTextLayout layout(*snippet, fonts().meta);
            QList<QTextLayout::FormatRange> formats;
            for (const LibraryCell::Mark& mark : LibraryCell::highlights(*snippet, state.query)) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(mark.start);
                range.length = static_cast<int>(mark.length);
                range.format.setBackground(kMarkFill);
                range.format.setForeground(Qt::white);
                formats.append(range);
            }
            // The marks and the wrap mode have to be set before beginLayout(), as the lines are
            // broken according to them.
            layout.setFormats(formats);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal lineY = 0;
            // Two lines at most, and fewer when the text runs out and createLine() returns an
            // invalid line. Text beyond the second line is not drawn.
            for (int i = 0; i < 2; ++i) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(cell.width());
                line.setPosition(QPointF(0, lineY));
                lineY += line.height() + 2;
            }
            layout.endLayout();
            // Colours the unmarked text; marked stretches bring their own foreground.
            painter.setPen(kSnippetColor);
            layout.draw(&painter, QPointF(cell.left(), y));
        }
        // Steps on even when the item has no snippet, so that tags sit at the same height in all
        // cells during a search. The caller has to ask height() for snippets whenever the query is
        // not empty.
        y += kSnippetHeight + kGap;
    }

    if (item.hasTags()) {
        painter.setFont(fonts().small);
        const QFontMetricsF& metrics = fonts().smallMetrics;
        qreal chipX = cell.left();
        const QStringList& tags = *item.tags;
        // Shows the first three tags at most, fewer when the row is full.
        for (qsizetype i = 0; i < std::min<qsizetype>(tags.size(), 3); ++i) {
            const QColor color = TagColor::color(tags[i]);
            const qreal width = metrics.horizontalAdvance(tags[i]) + 14;
            // A chip is its text plus 7 on each side, cut to what is left of the row. At 14 or
            // less no text would fit, so the row ends there: in a cell 200 wide, after two chips
            // of 90 with gaps of 4, the third would start at 188 with only 12 left.
            const QRectF chip(chipX, y + 1, std::min(width, cell.right() - chipX), 16);
            if (chip.width() <= 14)
                break;
            painter.fillPath(DS::continuousRoundedRect(chip, 8), withAlpha(color, 0.18));
            painter.setPen(color);
            painter.drawText(chip.adjusted(7, 0, -7, 0), Qt::AlignCenter,
                             metrics.elidedText(tags[i], Qt::ElideRight, chip.width() - 14));
            chipX += chip.width() + 4;
        }
    }
}
