/*
 * Draws the canvas from back to front, from the backdrop up to the selection or crop overlay. The
 * composition is drawn in document points under a painter transform, while the caret, frame,
 * handles and crop outline are converted to view points first, so their strokes do not scale with
 * the page. The two blurred pictures, page shadow and handle, are rendered into images and reused
 * until the pixel ratio, or for the shadow the page size, changes. The crop label's text and place
 * come from static helpers, which the pointer code uses too.
 */
#include "annotate/canvas/AnnotateCanvasPainter.h"

#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotationGeometry.h"
#include "annotate/document/DropShadow.h"
#include "annotate/document/RasterEdits.h"
#include "design/DS.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

const QColor backdropColor(14, 15, 19);

// An 18-point tile, transparent but for one faint dot.
const QBrush& dotGrid() {
    // Built at the first call rather than at program start, because a QPixmap needs a running
    // QGuiApplication.
    static const QBrush brush = [] {
        QPixmap tile(18, 18);
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
        p.drawEllipse(QRectF(8.5, 8.5, 1.4, 1.4));
        p.end();
        return QBrush(tile);
    }();
    return brush;
}

// A 16-point checker of two light greys.
const QBrush& checker() {
    static const QBrush brush = [] {
        QPixmap tile(16, 16);
        tile.fill(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
        QPainter p(&tile);
        const QColor dark = QColor::fromRgbF(0.72f, 0.72f, 0.72f);
        // Two squares on the diagonal are enough: the repeated tile gives an unbroken checker of
        // 8-point squares.
        p.fillRect(0, 0, 8, 8, dark);
        p.fillRect(8, 8, 8, 8, dark);
        p.end();
        return QBrush(tile);
    }();
    return brush;
}

// Tools whose selection is framed although it has handles; other marks are framed only when they
// have none.
bool showsFrame(AnnotationTool tool) {
    switch (tool) {
    case AnnotationTool::rectangle:
    case AnnotationTool::filledRectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::blur:
    case AnnotationTool::pixelate:
    case AnnotationTool::spotlight:
    case AnnotationTool::image:
        return true;
    default:
        return false;
    }
}

QFont labelFont() {
    return DS::systemFont(11, QFont::Medium);
}

} // namespace

void AnnotateCanvasPainter::paint(QPainter& painter, AnnotateDocument& doc,
                                  const AnnotateCanvasMapping& mapping,
                                  const AnnotateCanvasState& state, const QRectF& bounds) {
    painter.fillRect(bounds, backdropColor);
    painter.fillRect(bounds, dotGrid());

    const QRectF page = mapping.fitRect();
    if (!page.isEmpty()) {
        paintPageShadow(painter, page);
        painter.save();
        // Ties the checker to the page's corner, so the pattern moves with the page instead of
        // staying fixed to the view.
        painter.setBrushOrigin(page.topLeft());
        painter.fillRect(page, checker());
        painter.restore();

        painter.save();
        // Set before the transform, since the page rectangle is in view points. IntersectClip
        // narrows a clip the caller has set instead of replacing it.
        painter.setClipRect(page, Qt::IntersectClip);
        painter.translate(page.topLeft());
        painter.scale(mapping.viewScale(), mapping.viewScale());
        // The composition shifts document points by the mapping's offset itself. A text being
        // edited is drawn as typed so far, in its final style.
        doc.drawComposition(painter, state.editedText ? state.editedText : state.draft,
                            state.editingTextID);
        painter.restore();
        if (state.editingTextID && state.caret) {
            const QRectF caret = mapping.toView(*state.caret);
            // The minimum width keeps the caret visible on a shrunken page: 1 point wide at scale
            // 0.5 would be drawn 0.5 wide, so 1.5 is used.
            painter.fillRect(
                QRectF(caret.topLeft(), QSizeF(std::max(1.5, caret.width()), caret.height())),
                state.caretColor);
        }
    }

    if (!state.editingTextID)
        paintSelection(painter, doc, mapping);
    if (doc.tool() == AnnotationTool::crop && state.cropRect && state.cropRect->width() > 0 &&
        state.cropRect->height() > 0)
        paintCrop(painter, doc, mapping, *state.cropRect, bounds);
}

// The shadow of a black page 2 points down, blurred by 12; drawn once per page size.
void AnnotateCanvasPainter::paintPageShadow(QPainter& painter, const QRectF& page) {
    // Transparent margin that gives the blurred shadow room to fade out; the finished layer is
    // drawn this far up and left of the page to make up for it.
    constexpr double reach = 24;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The page's position is not part of the key, so a page that only moves reuses the image.
    if (pageShadow_.isNull() || pageShadowSize_ != page.size() || pageShadowRatio_ != ratio) {
        const QSizeF points = page.size() + QSizeF(2 * reach, 2 * reach);
        // Allocated in device pixels: a 400 × 300 page at ratio 2 needs 896 × 696. Setting the
        // ratio on the layer then lets the painter work in points.
        QImage layer((points * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        const QRectF local(QPointF(reach, reach), page.size());
        const DropShadow shadow{QPointF(0, 2 * ratio), 12 * ratio, QColor(0, 0, 0, 89)};
        shadow.paint(p, local, [&](QPainter& q) { q.fillRect(local, Qt::black); });
        p.end();
        pageShadow_ = layer;
        pageShadowSize_ = page.size();
        pageShadowRatio_ = ratio;
    }
    painter.drawImage(page.topLeft() - QPointF(reach, reach), pageShadow_);
}

void AnnotateCanvasPainter::paintSelection(QPainter& painter, const AnnotateDocument& doc,
                                           const AnnotateCanvasMapping& mapping) {
    const auto selected = doc.selected();
    if (!selected)
        return;
    const QList<QPointF> handles = AnnotationGeometry::handles(*selected);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (handles.isEmpty() || showsFrame(selected->tool)) {
        // Padded after the conversion to view points, so the gap stays 3 points whatever the zoom.
        const QRectF r =
            mapping.toView(AnnotationGeometry::bounds(*selected)).adjusted(-3, -3, 3, 3);
        const QRectF g = r.adjusted(-1, -1, 1, 1);
        QLinearGradient gradient(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.top()));
        gradient.setColorAt(0, DS::NS::accentStart);
        gradient.setColorAt(1, DS::NS::accentEnd);
        painter.setPen(QPen(QBrush(gradient), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    // Only the centre is mapped, not the size, so handles look the same at any zoom; stepping back
    // by the sprite's reach centres it on the handle.
    for (QPointF h : handles)
        painter.drawImage(
            mapping.toView(h) - QPointF(handleSpriteReach, handleSpriteReach),
            handleSprite(painter.device() ? painter.device()->devicePixelRatioF() : 1));
    painter.restore();
}

// A white disc with a soft shadow and an accent ring, the same for every handle: drawn once
// per pixel ratio, so a repaint blurs no shadows for handles.
const QImage& AnnotateCanvasPainter::handleSprite(double ratio) {
    // Shared by all painters and holding one ratio at a time: a call with another ratio redraws
    // the image that earlier references point to, so use the reference before the next call.
    static QImage sprite;
    if (sprite.isNull() || sprite.devicePixelRatio() != ratio) {
        const double side = 2 * handleSpriteReach;
        sprite = QImage(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(handleSpriteReach, handleSpriteReach);
        const QRectF disc(c - QPointF(handleRadius, handleRadius),
                          QSizeF(2 * handleRadius, 2 * handleRadius));
        // Used twice: as the shape that casts the shadow, then to draw the disc itself over it.
        const auto fill = [&](QPainter& q) {
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::white);
            q.drawEllipse(disc);
        };
        const DropShadow shadow{QPointF(0, ratio), 4 * ratio, QColor(0, 0, 0, 128)};
        shadow.paint(p, disc, fill);
        fill(p);
        p.setPen(QPen(DS::NS::accent, 2));
        p.setBrush(Qt::NoBrush);
        // The ring's centre line has radius 5.5, so its 2-point pen covers 4.5 to 6.5 and overlaps
        // the disc's edge without a gap.
        p.drawEllipse(disc.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    return sprite;
}

void AnnotateCanvasPainter::paintCrop(QPainter& painter, const AnnotateDocument& doc,
                                      const AnnotateCanvasMapping& mapping, const QRectF& crop,
                                      const QRectF& bounds) {
    // A crop is measured on the base image, so the dimming covers that image's rectangle and not
    // the whole page.
    const QRectF image = mapping.toView(QRectF(QPointF(0, 0), doc.base().pointSize()));
    const QRectF c = mapping.toView(crop);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // Under this rule a spot inside both rectangles counts as outside the path, which leaves the
    // crop undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(image);
    dim.addRect(c);
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, 0.55f));
    QPen dashed(Qt::white, 1.5);
    dashed.setDashPattern({6 / 1.5, 4 / 1.5}); // Qt counts dashes in pen widths
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(c);

    const QRectF kept = keptCrop(doc, crop);
    const QRectF box = cropLabelRect(c, kept, bounds);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 5, 5);
    painter.fillPath(rounded, QColor::fromRgbF(0, 0, 0, 0.75f));
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(labelFont());
    // drawText() places the baseline, hence the ascent. The 7 and 3 are half of the padding that
    // cropLabelRect() adds, so change them together.
    painter.drawText(box.topLeft() + QPointF(7, 3 + metrics.ascent()), cropLabel(kept));
    painter.restore();
}

QString AnnotateCanvasPainter::cropLabel(const QRectF& crop) {
    // Truncated toward zero, as a conversion to an integer does.
    return QStringLiteral("%1 × %2   Return to crop · Esc to cancel")
        .arg(qint64(std::trunc(crop.width())))
        .arg(qint64(std::trunc(crop.height())));
}

QRectF AnnotateCanvasPainter::keptCrop(const AnnotateDocument& doc, const QRectF& crop) {
    const ScreenImage& base = doc.base();
    const auto cut = RasterEdits::crop(crop, base.image.size(), base.scale);
    return cut ? cut->points : crop;
}

// The two crops have separate jobs: viewCrop, in view points, sets the place, and crop, in
// document points, only the text and thereby the width.
QRectF AnnotateCanvasPainter::cropLabelRect(const QRectF& viewCrop, const QRectF& crop,
                                            const QRectF& bounds) {
    const QFontMetricsF metrics(labelFont());
    const QSizeF text(metrics.horizontalAdvance(cropLabel(crop)), metrics.height());
    const QSizeF size = text + QSizeF(14, 6);
    QRectF box(QPointF(viewCrop.left(), viewCrop.bottom() + 6), size);
    // With a view bottom of 600, a crop bottom of 580 and a label 20 high, the label would end at
    // 606, past 596, so it moves up to 554.
    if (box.bottom() > bounds.bottom() - 4)
        box.moveTop(viewCrop.bottom() - size.height() - 6);
    return box;
}
