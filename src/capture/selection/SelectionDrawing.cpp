/*
 * Paints the selection overlay: the still or a clear background, the dim veil, and on top the
 * border, handles, crosshair, lens, window highlight and label pills. paint() first replaces the
 * background of the dirty region, then asks layout() where each element goes and draws those that
 * have a place. decorations() uses the same layout() to work out the region those elements touch,
 * so a new element or a larger shadow has to be reflected there too. Only the fonts and the cached
 * lens layers outlive a call.
 */
#include "capture/selection/SelectionDrawing.h"

#include "capture/selection/MagnifierLayers.h"
#include "capture/selection/SelectionInput.h"
#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/DSDraw.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace SelectionDrawing {

namespace {

// Room around a pill for its shadow, around the lens for its larger one.
constexpr qreal pillShadow = 14;
// Must not be smaller than MagnifierLayers::margin: the lens images reach that far, and a tighter
// repaint region would leave bits of shadow behind when the lens moves.
constexpr qreal lensShadow = 24;
// Handles and the border reach this far across the selection's edge.
constexpr qreal edgeReach = 12;
constexpr qreal lensSize = MagnifierLayers::lensSize;
constexpr qreal lensZoom = MagnifierLayers::zoom;
constexpr int lensPixels = MagnifierLayers::pixels;

QColor white(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor black(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// Made on first use and kept, like the fonts below, so the font pointers held by Run stay valid.
// Measuring in layout() and drawing must use the same font, or the text no longer fits its pill.
const QFont& labelFont() {
    static const QFont font = DS::systemFont(12, QFont::DemiBold);
    return font;
}
const QFont& unitFont() {
    static const QFont font = DS::systemFont(11.5, QFont::Medium);
    return font;
}
const QFont& hintFont() {
    static const QFont font = DS::systemFont(12.5, QFont::Medium);
    return font;
}
const QFont& windowNameFont() {
    static const QFont font = DS::systemFont(12.5, QFont::DemiBold);
    return font;
}
const QFont& windowSizeFont() {
    static const QFont font = DS::systemFont(12, QFont::Medium);
    return font;
}

qreal widthOf(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// A label pill kept 4 points inside the screen.
QRectF clampedPill(QPointF anchor, qreal width, qreal height, QSizeF bounds) {
    // On a 1000-point-wide screen a 90-point pill asked for at x = 950 moves to 906. If the pill
    // is wider than the screen, the right margin wins here, while the top margin wins for y.
    const qreal x = std::min(bounds.width() - width - 4, std::max(qreal(4), anchor.x()));
    const qreal y = std::max(qreal(4), std::min(bounds.height() - height - 4, anchor.y()));
    return QRectF(x, y, width, height);
}

// Text runs drawn one after another, vertically centred in `pill` from `left`.
struct Run {
    QString text;
    const QFont* font;
    QColor color;
};
// All runs share the baseline of the first run's font, so mixed sizes line up. The list must hold
// at least one run, and `left` should equal the padding that layout() added on each side.
void drawRuns(QPainter& p, const QRectF& pill, qreal left, std::initializer_list<Run> runs) {
    qreal x = pill.left() + left;
    const QFontMetricsF first(*runs.begin()->font);
    const qreal baseline = pill.top() + (pill.height() - first.height()) / 2 + first.ascent();
    for (const Run& run : runs) {
        p.setFont(*run.font);
        p.setPen(run.color);
        p.drawText(QPointF(x, baseline), run.text);
        x += widthOf(run.text, *run.font);
    }
}

// Where each element of a scene goes; shared by painting and by the repaint region.
struct Layout {
    std::optional<QPointF> crosshair;
    std::optional<QRectF> sizePill;
    std::optional<QRectF> coordinatesPill;
    std::optional<QRectF> lens;
    std::optional<QRectF> lensPill;
    std::optional<QRectF> hintPill;
    QString hintText;
    std::optional<QRectF> windowRect; // local frame of the hovered window
    std::optional<QRectF> windowPill;
};

QRectF coordinatesPillAt(QPointF anchor, const QString& text, QSizeF bounds) {
    return clampedPill(anchor, widthOf(text, labelFont()) + 20, 26, bounds);
}

// An element left unset is not drawn. Window mode fills only the window fields and area mode the
// others, while the hint can appear in both.
Layout layout(const SelectionScene& s) {
    Layout l;
    const QRectF bounds(QPointF(0, 0), s.bounds);
    if (s.mode == SelectionMode::window) {
        if (s.hoveredWindow) {
            // From global to overlay coordinates: a frame at (2020, 50) with origin (1920, 0)
            // lands at (100, 50).
            const QRectF f = s.hoveredWindow->frame.translated(-s.origin);
            if (f.intersects(bounds)) {
                l.windowRect = f;
                const auto [name, size] = windowLabel(*s.hoveredWindow);
                const qreal w = widthOf(name, windowNameFont()) + widthOf(size, windowSizeFont());
                // The pill is centred on the visible part, so a window hanging half off the screen
                // still shows its label near the middle of what can be seen.
                const QRectF v = f.intersected(bounds);
                l.windowPill = QRectF(v.center().x() - w / 2 - 12, v.center().y() - 14, w + 24, 28);
            }
        }
    } else {
        if (s.selection) {
            const auto [size, unit] = sizeLabel(s.selection->size());
            l.sizePill = sizeLabelPill(
                *s.selection, widthOf(size, labelFont()) + widthOf(unit, unitFont()), s.bounds);
        } else if (s.mouse && s.showCrosshair) {
            // Half a point in from the whole coordinate puts the line through the middle of its
            // point: 100.7 becomes 100.5.
            l.crosshair = QPointF(std::floor(s.mouse->x()) + 0.5, std::floor(s.mouse->y()) + 0.5);
        }
        if (s.mouse) {
            // The lens needs a still to magnify. Without one, or with the magnifier off, a plain
            // coordinates pill follows the pointer, but only until there is a selection, which has
            // its own size pill.
            if (s.showMagnifier && s.snapshot && !s.snapshot->isNull()) {
                l.lens = magnifierLens(*s.mouse, s.bounds);
                l.lensPill =
                    coordinatesPillAt(QPointF(l.lens->center().x() - 40, l.lens->bottom() + 8),
                                      coordinatesLabel(*s.mouse), s.bounds);
            } else if (!s.selection) {
                l.coordinatesPill = coordinatesPillAt(*s.mouse + QPointF(18, 14),
                                                      coordinatesLabel(*s.mouse), s.bounds);
            }
        }
    }
    // A given hint needs the pointer on the overlay and no selection; the restored-area hint needs
    // a selection. The two cases therefore exclude each other.
    if (!s.hint.isEmpty() && !s.selection && s.mouse)
        l.hintText = s.hint;
    else if (s.allInOne && s.showingRestoredArea && s.selection)
        l.hintText = QString::fromUtf8(restoredAreaHint);
    if (!l.hintText.isEmpty()) {
        const qreal w = widthOf(l.hintText, hintFont());
        l.hintPill = QRectF(s.bounds.width() / 2 - w / 2 - 16, 52, w + 32, 32);
    }
    return l;
}

void fillWithAccentGradient(QPainter& p, const QPainterPath& shape, const QRectF& box) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, DS::NS::accentStart);
    gradient.setColorAt(1, DS::NS::accentEnd);
    gradient.setSpread(QGradient::PadSpread);
    p.fillPath(shape, gradient);
}

// A ring from `inner` out to `outer`.
QPainterPath ring(const QRectF& outer, const QRectF& inner) {
    QPainterPath path;
    // Odd-even filling leaves the inner rectangle as a hole, so what lies inside the ring stays
    // uncovered.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(outer);
    path.addRect(inner);
    return path;
}

void drawBorder(QPainter& p, const QRectF& r) {
    // The 1.5-point border lies wholly outside the selection and hides none of the area to be
    // captured.
    const QRectF outer = r.adjusted(-1.5, -1.5, 1.5, 1.5);
    fillWithAccentGradient(p, ring(outer, r), outer.adjusted(-1.5, -1.5, 1.5, 1.5));
}

void drawHandles(QPainter& p, const QRectF& r) {
    for (const auto& handle : SelectionInput::handles(r)) {
        const QRectF circle(handle.point - QPointF(5, 5), QSizeF(10, 10));
        QPainterPath shape;
        shape.addEllipse(circle);
        ControlPainting::glow(p, shape, Qt::black, 0.5, 4, QPointF(0, 1));
        p.fillPath(shape, Qt::white);
        p.setPen(QPen(DS::NS::accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

void drawCrosshair(QPainter& p, QPointF c, QSizeF bounds) {
    const QLineF lines[] = {{c.x(), 0, c.x(), bounds.height()}, {0, c.y(), bounds.width(), c.y()}};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(black(0.55 * 0.5), 3)); // the soft shadow under the lines
    p.drawLines(lines, 2);
    p.setPen(QPen(white(0.62), 1));
    p.drawLines(lines, 2);
    p.restore();
}

void drawMagnifier(QPainter& p, const SelectionScene& s, const Layout& l) {
    const QPointF pointer = *s.mouse;
    const QRectF lens = *l.lens;
    const QImage& image = s.snapshot->image;
    const double scale = s.snapshot->scale > 0 ? s.snapshot->scale : 1.0;
    // From points to still pixels: at scale 2 a pointer at x = 100.3 gives pixel 200, and the lens
    // then shows pixels 193 to 207.
    const int px = int(std::floor(pointer.x() * scale));
    const int py = int(std::floor(pointer.y() * scale));
    const MagnifierLayers& layers = MagnifierLayers::forRatio(p.device()->devicePixelRatioF());
    const QPointF layerOrigin =
        lens.topLeft() - QPointF(MagnifierLayers::margin, MagnifierLayers::margin);

    p.drawImage(layerOrigin, layers.under()); // shadow and black base
    const int half = lensPixels / 2;
    const QRect source =
        QRect(px - half, py - half, lensPixels, lensPixels).intersected(image.rect());
    // The target shrinks along with the clipped source, so the pixel under the pointer stays in
    // the middle. With px = 3 the source would start at -4; it is cut to 11 pixels from 0, and the
    // target begins 4 × 9 = 36 points into the lens.
    if (!source.isEmpty()) {
        // Where the square leaves the still, the black base shows.
        const QRectF target(lens.left() + (source.x() - (px - half)) * lensZoom,
                            lens.top() + (source.y() - (py - half)) * lensZoom,
                            source.width() * lensZoom, source.height() * lensZoom);
        QPainterPath circle;
        circle.addEllipse(lens);
        p.save();
        p.setClipPath(circle, Qt::IntersectClip);
        // Without smoothing each still pixel stays a sharp 9-point square that matches the grid.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, image, source);
        p.restore();
    }
    p.drawImage(layerOrigin, layers.over()); // grid, centre mark and ring

    DSDraw::pill(p, *l.lensPill, 8);
    drawRuns(p, *l.lensPill, 10, {{coordinatesLabel(pointer), &labelFont(), Qt::white}});
}

void drawWindowHighlight(QPainter& p, const SelectionScene& s, const Layout& l) {
    if (!l.windowRect)
        return;
    // layout() sets windowRect and windowPill together and only for a hovered window; the
    // dereferences below rely on that.
    const QRectF f = *l.windowRect;
    QColor fill = DS::NS::accent;
    fill.setAlphaF(0.16f);
    p.fillRect(f, fill);
    // This ring runs inward, so the highlight stays within the window's frame.
    fillWithAccentGradient(p, ring(f, f.adjusted(2, 2, -2, -2)), f.adjusted(-2, -2, 2, 2));
    const auto [name, size] = windowLabel(*s.hoveredWindow);
    DSDraw::pill(p, *l.windowPill, 9);
    drawRuns(p, *l.windowPill, 12,
             {{name, &windowNameFont(), Qt::white}, {size, &windowSizeFont(), white(0.6)}});
}

void drawArea(QPainter& p, const SelectionScene& s, const Layout& l) {
    if (l.crosshair)
        drawCrosshair(p, *l.crosshair, s.bounds);
    if (s.selection) {
        drawBorder(p, *s.selection);
        if (s.allInOne)
            drawHandles(p, *s.selection);
        const auto [size, unit] = sizeLabel(s.selection->size());
        // layout() sets sizePill whenever area mode has a selection, which is what allows this
        // dereference.
        DSDraw::pill(p, *l.sizePill, 8);
        drawRuns(p, *l.sizePill, 10,
                 {{size, &labelFont(), Qt::white}, {unit, &unitFont(), white(0.5)}});
    }
    if (l.lens) {
        drawMagnifier(p, s, l);
    } else if (l.coordinatesPill) {
        DSDraw::pill(p, *l.coordinatesPill, 8);
        drawRuns(p, *l.coordinatesPill, 10,
                 {{coordinatesLabel(*s.mouse), &labelFont(), Qt::white}});
    }
}

QRect grown(const QRectF& r, qreal by) {
    // Aligning rounds outwards, so pixels that are only partly touched are repainted too.
    return r.adjusted(-by, -by, by, by).toAlignedRect();
}

// Draws the still (or clears to transparent) in `region`, dimmed where `dim` says.
void paintBackground(QPainter& p, const SelectionScene& s, const QRegion& dirty,
                     const QImage* dimmedStill) {
    // Only a selection in area mode brings the veil; window mode and an empty area mode stay
    // undimmed. The dirty region is split in two parts that do not overlap: `plain` inside the
    // selection, rounded outwards to whole points, and `veiled` around it.
    const bool dims = s.mode == SelectionMode::area && s.selection.has_value();
    const QRegion clear = dims ? QRegion(s.selection->toAlignedRect()) : QRegion();
    const QRegion veiled = dims ? dirty.subtracted(clear) : QRegion();
    const QRegion plain = dims ? dirty.intersected(clear) : dirty;
    p.save();
    // Source mode replaces pixels instead of blending. Transparent fills therefore really clear,
    // and repainting the translucent veil does not make it darker each time.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (s.paintsStill && s.snapshot && !s.snapshot->isNull()) {
        const double scale = s.snapshot->scale > 0 ? s.snapshot->scale : 1.0;
        const auto blit = [&](const QRegion& region, const QImage& image) {
            for (const QRect& r : region)
                p.drawImage(
                    QRectF(r), image,
                    QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
        };
        // With stillInPlace the target must already hold the undimmed still, since neither this
        // part nor the fallback below draws it.
        if (!s.stillInPlace)
            blit(plain, s.snapshot->image);
        // A ready-made dimmed still needs one copy per rectangle. Without it the veil is blended
        // over the plain still, which calls for SourceOver: in Source mode the fill would wipe out
        // the picture.
        if (dimmedStill && !dimmedStill->isNull()) {
            blit(veiled, *dimmedStill);
        } else {
            if (!s.stillInPlace)
                blit(veiled, s.snapshot->image);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            for (const QRect& r : veiled)
                p.fillRect(r, dimColor());
        }
    } else {
        for (const QRect& r : plain)
            p.fillRect(r, Qt::transparent);
        for (const QRect& r : veiled)
            p.fillRect(r, dimColor());
    }
    p.restore();
}

} // namespace

QColor dimColor() {
    return QColor::fromRgbF(0.024f, 0.027f, 0.04f, 0.55f);
}

QImage dimmed(const QImage& still) {
    // RGB32 has no alpha, so the result is opaque and can be copied in Source mode without letting
    // the desktop through.
    QImage result = still.convertToFormat(QImage::Format_RGB32);
    QPainter p(&result);
    p.fillRect(result.rect(), dimColor());
    return result;
}

std::pair<QString, QString> sizeLabel(QSizeF size) {
    // Sizes are rounded to the nearest point, so 199.6 reads 200, whereas coordinates and window
    // sizes are cut towards zero and would read 199.
    return {QStringLiteral("%1 \u00d7 %2")
                .arg(qint64(std::round(size.width())))
                .arg(qint64(std::round(size.height()))),
            QStringLiteral(" pt")};
}

QString coordinatesLabel(QPointF point) {
    return QStringLiteral("%1, %2")
        .arg(qint64(std::trunc(point.x())))
        .arg(qint64(std::trunc(point.y())));
}

std::pair<QString, QString> windowLabel(const WindowInfo& window) {
    const QString name = window.ownerName.isEmpty() ? QStringLiteral("Window") : window.ownerName;
    return {name, QStringLiteral("  %1 \u00d7 %2")
                      .arg(qint64(std::trunc(window.frame.width())))
                      .arg(qint64(std::trunc(window.frame.height())))};
}

QRectF sizeLabelPill(const QRectF& selection, qreal textWidth, QSizeF bounds) {
    // Above the area; when that would leave the screen's top margin, just inside its top edge.
    const qreal top = selection.top() < 40 ? selection.top() + 8 : selection.top() - 34;
    // The 34 is the pill's height of 26 plus a gap of 8. An area top of 40 puts the pill at 6,
    // above the area; a top of 39 puts it at 47, inside.
    return clampedPill(QPointF(selection.left(), top), textWidth + 20, 26, bounds);
}

QRectF magnifierLens(QPointF p, QSizeF bounds) {
    qreal x = p.x() + 24;
    qreal y = p.y() + 24;
    // The lens flips to the other side of the pointer, separately for each axis. On a 1000 × 800
    // screen a pointer at (900, 700) would end the lens at 1059 and 859, past 994 and 752, so it
    // goes to (741, 541). The 48 points kept below leave room for the coordinates pill.
    if (x + lensSize > bounds.width() - 6)
        x = p.x() - 24 - lensSize;
    if (y + lensSize > bounds.height() - 48)
        y = p.y() - 24 - lensSize;
    return QRectF(x, y, lensSize, lensSize);
}

void paint(QPainter& p, const SelectionScene& scene, const QRegion& dirty,
           const QImage* dimmedStill) {
    // Must come first: it overwrites its pixels and would erase any decoration already drawn.
    paintBackground(p, scene, dirty, dimmedStill);
    p.save();
    p.setClipRegion(dirty);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout(scene);
    if (scene.mode == SelectionMode::window)
        drawWindowHighlight(p, scene, l);
    else
        drawArea(p, scene, l);
    if (l.hintPill) {
        DSDraw::pill(p, *l.hintPill, 16);
        drawRuns(p, *l.hintPill, 16, {{l.hintText, &hintFont(), white(0.88)}});
    }
    p.restore();
}

QRegion decorations(const SelectionScene& s) {
    const Layout l = layout(s);
    QRegion region;
    if (l.crosshair) {
        // Five points around the line cover its 3-point shadow: a crosshair at 100.5 repaints 98
        // to 102.
        region += QRect(int(l.crosshair->x()) - 2, 0, 5, int(std::ceil(s.bounds.height())));
        region += QRect(0, int(l.crosshair->y()) - 2, int(std::ceil(s.bounds.width())), 5);
    }
    if (s.mode == SelectionMode::area && s.selection) {
        // Only a band along the edge is taken, 12 points to either side, and the inside of a large
        // selection is left out. A selection 24 points or less in width or height has no valid
        // inner rectangle, so all of it is included.
        const QRectF inner = s.selection->adjusted(edgeReach, edgeReach, -edgeReach, -edgeReach);
        region += QRegion(grown(*s.selection, edgeReach))
                      .subtracted(inner.isValid() ? QRegion(inner.toRect()) : QRegion());
    }
    // Unset pills add nothing; the others grow by the room their shadow needs.
    for (const auto& pill : {l.sizePill, l.coordinatesPill, l.lensPill, l.hintPill, l.windowPill})
        if (pill)
            region += grown(*pill, pillShadow);
    if (l.lens)
        region += grown(*l.lens, lensShadow);
    if (l.windowRect)
        region += grown(*l.windowRect, 1);
    return region.intersected(QRect(QPoint(0, 0), s.bounds.toSize()));
}

} // namespace SelectionDrawing
