#include "studio/model/AreaEffects.h"

#include "design/DS.h"
#include "platform/imaging/ImageFilters.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace AreaEffects {
namespace {

constexpr double kLongestRamp = 0.15; // seconds a highlight takes to fade in or out

// Strength as the effects read it: 0 to 1, nothing for a value that is not a number. It
// bounds the blur and the cells by the frame's size whatever a project file holds.
double strengthOf(double strength) {
    return std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 0.0;
}

// Scaled fractions land a hair off whole pixels (0.3 × 1920 = 575.99…); those are whole.
double snapped(double v) {
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-6 ? whole : v;
}

// Paints layers over a picture of a `frame`-size frame, in frame pixels through the
// painter's transform.
void paintLayers(QPainter& p, const QList<Layer>& layers, QSize frame) {
    for (const Layer& layer : layers) {
        p.save();
        if (!layer.pixels.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(layer.area), layer.pixels);
            p.restore();
            continue;
        }
        // Black at `dim` everywhere but a rounded hole over the area: around the area plain
        // rectangles that meet without seams, in the area's own box the rounded corners,
        // with smooth edges.
        const QColor shade = QColor::fromRgbF(0, 0, 0, float(std::clamp(layer.dim, 0.0, 1.0)));
        const QRect& a = layer.area;
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(0, 0, frame.width(), a.top()), shade);
        p.fillRect(QRect(0, a.bottom() + 1, frame.width(), frame.height() - a.bottom() - 1), shade);
        p.fillRect(QRect(0, a.top(), a.left(), a.height()), shade);
        p.fillRect(QRect(a.right() + 1, a.top(), frame.width() - a.right() - 1, a.height()), shade);
        QPainterPath corners;
        corners.setFillRule(Qt::OddEvenFill);
        corners.addRect(QRectF(a));
        corners.addPath(
            DS::continuousRoundedRect(QRectF(a), 0.08 * std::min(a.width(), a.height())));
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(a, Qt::IntersectClip);
        p.fillPath(corners, shade);
        p.restore();
    }
}

// The frame's pixels in `region` with the layers so far painted over them.
QImage regionOf(const QImage& frame, const QList<Layer>& layers, const QRect& region) {
    QImage pixels = frame.copy(region).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!layers.isEmpty() && !pixels.isNull()) {
        QPainter p(&pixels);
        p.translate(-region.topLeft());
        paintLayers(p, layers, frame.size());
    }
    return pixels;
}

// The blurred pixels of `area`. The blur reaches three sigmas: a margin that wide around the
// area gives the area's pixels what a blur of the whole frame would, and the frame's own
// edges repeat.
QImage blurred(const QImage& frame, const QList<Layer>& layers, const QRect& area, double sigma) {
    const int margin = int(std::ceil(3 * sigma)) + 2;
    const QRect region = area.adjusted(-margin, -margin, margin, margin) & frame.rect();
    const QImage patch = ImageFilters::gaussianBlur(regionOf(frame, layers, region), sigma,
                                                    ImageFilters::Edges::repeat);
    return patch.isNull() ? patch : patch.copy(area.translated(-region.topLeft()));
}

// The pixelated pixels of `area`: square cells with a corner at the area's bottom-left
// corner, whole cells from its left edge to the right and from its bottom edge up, each the
// mean of the frame's pixels under it (the frame's edge pixels repeat past its edges).
QImage pixelated(const QImage& frame, const QList<Layer>& layers, const QRect& area, int cell) {
    const QPoint corner(area.left(), area.top() + area.height());
    const int columns = (area.width() + cell - 1) / cell;
    const int rows = (area.height() + cell - 1) / cell;
    const QRect region =
        QRect(corner.x(), corner.y() - rows * cell, columns * cell, rows * cell) & frame.rect();
    const QPoint anchor = corner - region.topLeft();
    const QImage cells = ImageFilters::cellMeans(regionOf(frame, layers, region), cell, anchor);
    const QImage patch = ImageFilters::enlargeCells(cells, cell, anchor, region.size());
    return patch.isNull() ? patch : patch.copy(area.translated(-region.topLeft()));
}

} // namespace

double fade(const EffectSpan& span, double t) {
    if (!(span.start <= t && t <= span.end))
        return 0;
    const double ramp = std::min((span.end - span.start) / 3, kLongestRamp);
    if (!(ramp > 0))
        return 1;
    return std::clamp(std::min({1.0, (t - span.start) / ramp, (span.end - t) / ramp}), 0.0, 1.0);
}

double weight(const EffectSpan& span, double t) {
    switch (span.kind) {
    case EffectSpan::Kind::blur:
    case EffectSpan::Kind::pixelate:
        return span.start <= t && t <= span.end ? 1 : 0;
    case EffectSpan::Kind::highlight:
        return fade(span, t);
    case EffectSpan::Kind::hideCursor:
        break;
    }
    return 0;
}

double blurSigma(double strength, double longerSide) {
    return std::max((strengthOf(strength) * 0.03 + 0.006) * longerSide, 3.0);
}

double cellSize(double strength, double longerSide) {
    return std::max((strengthOf(strength) * 0.03 + 0.008) * longerSide, 6.0);
}

QRect area(const EffectSpan& span, QSize frame) {
    const double w = frame.width(), h = frame.height();
    const double x0 = snapped(span.x * w), x1 = snapped((span.x + span.width) * w);
    const double y0 = snapped(span.y * h), y1 = snapped((span.y + span.height) * h);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return {};
    // Outwards to whole pixels, then cut to the frame (clamped first, so that far-off
    // values never overflow an int).
    const int left = int(std::clamp(std::floor(std::min(x0, x1)), 0.0, w));
    const int right = int(std::clamp(std::ceil(std::max(x0, x1)), 0.0, w));
    const int top = int(std::clamp(std::floor(std::min(y0, y1)), 0.0, h));
    const int bottom = int(std::clamp(std::ceil(std::max(y0, y1)), 0.0, h));
    if (right - left < 2 || bottom - top < 2)
        return {};
    return {left, top, right - left, bottom - top};
}

void EffectedFrame::draw(QPainter& p, const QRectF& target) const {
    if (frame.isNull())
        return;
    p.drawImage(target, frame);
    if (layers.isEmpty())
        return;
    p.save();
    p.translate(target.topLeft());
    p.scale(target.width() / frame.width(), target.height() / frame.height());
    paintLayers(p, layers, frame.size());
    p.restore();
}

EffectedFrame effected(const QImage& frame, const QList<EffectSpan>& spans, double t) {
    EffectedFrame out{frame, {}};
    const double longer = std::max(frame.width(), frame.height());
    for (const EffectSpan& span : spans) {
        const double w = weight(span, t);
        if (w <= 0.001)
            continue;
        const QRect rect = area(span, frame.size());
        if (rect.isEmpty())
            continue;
        Layer layer{rect, {}, 0};
        switch (span.kind) {
        case EffectSpan::Kind::blur:
            layer.pixels = blurred(frame, out.layers, rect, blurSigma(span.strength, longer));
            break;
        case EffectSpan::Kind::pixelate:
            // Whole-pixel cells: 49.92 becomes 50.
            layer.pixels = pixelated(frame, out.layers, rect,
                                     int(std::lround(cellSize(span.strength, longer))));
            break;
        case EffectSpan::Kind::highlight:
            layer.dim = w * (strengthOf(span.strength) * 0.5 + 0.3);
            break;
        case EffectSpan::Kind::hideCursor:
            continue;
        }
        if (span.kind != EffectSpan::Kind::highlight && layer.pixels.isNull())
            continue;
        out.layers.append(layer);
    }
    return out;
}

QImage apply(const QImage& frame, const QList<EffectSpan>& spans, double t) {
    const EffectedFrame e = effected(frame, spans, t);
    if (e.layers.isEmpty())
        return frame;
    QImage out = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.detach();
    QPainter p(&out);
    paintLayers(p, e.layers, frame.size());
    return out;
}

} // namespace AreaEffects
