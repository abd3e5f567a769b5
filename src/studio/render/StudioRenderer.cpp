/*
 * Works out the fixed geometry of a Studio frame and paints the pictures that its frames share.
 * The constructor goes in order of dependency: the canvas gives the layout unit, both place the
 * video, and that placement shapes the mask, bezel, shadow and camera layouts. Costly parts are
 * asked of a cache together with a lambda that makes them, and the renderer keeps them through
 * shared pointers or copies. The static helpers do the geometry and painting without renderer
 * state, while baseState() reads finished members and so runs last.
 */
#include "studio/render/StudioRenderer.h"

#include "background/BackgroundFill.h"
#include "background/FrameShadow.h"
#include "core/Async.h"
#include "design/DS.h"
#include "platform/imaging/ImageFilters.h"
#include "studio/render/CaptionSprite.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kPointerSigmaPerSmoothing = 0.14; // seconds of sigma per unit of smoothing
// Fixed, unlike the drawn cursor's sigma, so the smoothing setting leaves the focus path alone.
constexpr double kFocusSigma = 0.55;
constexpr double kPathRate = 120;
// Applied before lround() makes an int of the rate, so an infinite fps becomes 1000.
constexpr double kHighestFps = 1000;

// Rounds half away from zero, as every rounding of the frame design does.
double rounded(double v) {
    return std::round(v);
}

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared. An empty size or a failed
    // allocation gives a null image, which is returned as it is.
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

// The soft shadow of what `paint` draws: its alpha in `color`, blurred (blur radius ≈ two
// standard deviations) and moved by `offset`, on an image of `size`.
QImage shadowOf(QSize size, const std::function<void(QPainter&)>& paint, QPointF offset,
                double blurRadius, const QColor& color) {
    QImage layer = transparentImage(size);
    if (layer.isNull())
        return layer;
    {
        // The inner block ends the painter before the blur reads the layer.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(offset);
        paint(p);
        // SourceIn keeps the alpha painted so far and replaces its colour. The transform is reset
        // first, or the fill would be moved by the offset too and miss a strip of the layer.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.resetTransform();
        p.fillRect(layer.rect(), color);
    }
    return ImageFilters::gaussianBlur(layer, blurRadius / 2, ImageFilters::Edges::transparent);
}

} // namespace

StudioRenderer::StudioRenderer(const StudioSettings& settings, QSizeF sourceSize, double duration,
                               double fps, std::shared_ptr<const CursorTrack> track, bool hasCamera,
                               std::optional<VoiceActivity> voice, StudioRendererCache* cache,
                               const BackgroundPictures& pictures)
    : settings_(settings)
    , duration_(std::isfinite(duration) && duration > 0 ? duration : 0)
    , fps_(fps >= 2 ? int(std::lround(std::min(fps, kHighestFps))) : 1)
    , sourceSize_(sourceSize)
    , hasCamera_(hasCamera)
    , voice_(std::move(voice)) {
    // Lives only as long as the constructor; parts taken from it survive because the members share
    // ownership or hold copies.
    StudioRendererCache scratch; // without a shared cache, each part is made here once
    StudioRendererCache& parts = cache ? *cache : scratch;
    const BackgroundStyle& style = settings.background();

    canvas_ = canvasFor(settings.format(), sourceSize, settings.resolution());
    // The layout unit is 1 on a canvas whose shorter side is 1080 pixels and 2 at 2160, so sizes
    // given in units look alike at every resolution.
    unit_ = std::min(canvas_.width(), canvas_.height()) / 1080.0;
    const double inset = unit_ * style.padding;
    videoRect_ = placement(canvas_, sourceSize, inset);
    // The bezel's thickness comes from a first placement, then the video is placed again with the
    // inset grown by it, so that the bezel stays inside the padding. With a 1920 × 1080 canvas and
    // source and an inset of 60, the first height is 960 and the bezel 34; the second height is
    // 892 and the radius 107.
    if (settings.deviceFrame()) {
        bezelThickness_ = rounded(0.035 * std::min(videoRect_.width(), videoRect_.height()));
        videoRect_ = placement(canvas_, sourceSize, inset + bezelThickness_);
        radius_ = rounded(0.12 * std::min(videoRect_.width(), videoRect_.height()));
    } else {
        radius_ = style.cornerRadius * unit_;
    }
    background_ = parts.background(style.fill, canvas_,
                                   [&] { return makeBackground(style, canvas_, pictures); });

    const double b = bezelThickness_;
    // The key holds each value the lambda below reads. Anything more that the lambda comes to
    // depend on must join the key, or a cache could return images made for other settings.
    const StudioRendererCache::FrameKey key{
        canvas_, videoRect_, radius_, b, unit_, style.shadow, settings.deviceFrame()};
    frame_ = parts.frame(key, [&] {
        StudioRendererCache::FrameImages images;
        images.mask = roundedRect(videoRect_, radius_, canvas_, Qt::white);
        const QRectF outer = videoRect_.adjusted(-b, -b, b, b);
        const double outerRadius = radius_ + b;
        if (settings.deviceFrame()) {
            images.bezel =
                roundedRect(outer, outerRadius, canvas_, QColor::fromRgbF(0.27f, 0.28f, 0.31f));
            // The darker body is inset by this much, leaving a thin lighter edge. It is at least
            // one pixel wide: a unit of 0.5 would give only 0.75.
            const double rim = std::max(1.5 * unit_, 1.0);
            QPainter p(&images.bezel);
            p.setRenderHint(QPainter::Antialiasing);
            fillRoundedShape(p, outer.adjusted(rim, rim, -rim, -rim), outerRadius - 1.5 * unit_,
                             QColor::fromRgbF(0.05f, 0.05f, 0.06f));
        }
        // The strength scales offset, blur and opacity together: at unit 1, strength 1 gives 14
        // pixels down, a sigma of 26 and an opacity of 0.55. Zero, negative or non-finite strength
        // leaves the image null.
        const double s = style.shadow;
        if (s > 0 && std::isfinite(s)) {
            images.shadow = transparentImage(canvas_);
            if (!images.shadow.isNull()) {
                QPainter p(&images.shadow);
                // FrameShadow draws only the band around the frame, blurred on a reduced
                // copy; the video covers the rest. Its blur is twice the sigma.
                const FrameShadow shadow{QPointF(0, 14 * unit_ * s), 2 * 26 * unit_ * s,
                                         QColor::fromRgbF(0, 0, 0, float(std::min(1.0, 0.55 * s)))};
                shadow.paint(p, outer, outerRadius);
            }
        }
        return images;
    });

    // drawAround() is called on a half-built object here, so the frame images and geometry must be
    // assigned above. The deep copy keeps the shared plain background unpainted; the identity
    // transform stands for the frame at rest.
    framedBackground_ = parts.framed(style.fill, key, [&] {
        QImage framed = background_->copy();
        if (!framed.isNull()) {
            QPainter p(&framed);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            drawAround(p, QTransform());
        }
        return framed;
    });

    // The sprite stays empty when the pointer is not to be drawn, but the hotspot is stored either
    // way.
    const Cursor cursor = makeCursor(settings.cursorStyle(), unit_ * settings.cursorSize());
    if (settings.cursorStyle() != StudioCursorStyle::hidden && settings.drawCursor())
        cursorSprite_ = cursor.sprite;
    cursorHotspot_ = cursor.hotspot;
    // At unit 1 a cursor size of 1 gives a ring of 40 pixels.
    ringSprite_ = makeRing(settings.cursorSize() * unit_ * 64 / 1.6);

    // Two paths from one track: this one's sigma follows the setting, so smoothing 0.5 gives 0.07
    // seconds.
    cursorPath_ =
        parts.path(track, duration_, settings.smoothing() * kPointerSigmaPerSmoothing, kPathRate);
    focusPath_ = parts.path(track, duration_, kFocusSigma, kPathRate);
    if (track)
        clicks_ = track->clicks;

    // A segment with no loupe choice counts as a plain zoom. With zooming off both lists stay
    // empty.
    if (settings.zoomEnabled())
        for (const ZoomSegment& segment : settings.segments())
            (segment.loupe.value_or(false) ? loupes_ : segments_).append(segment);
    for (const EffectSpan& effect : settings.effects())
        (effect.kind == EffectSpan::Kind::hideCursor ? cursorHides_ : areaEffects_).append(effect);
    cursorVisibility_ =
        parts.visibility(track, duration_, settings.hideIdleCursor(), settings.idleDelay());

    // Sorting comes before the sprites are made, so that sprite i belongs to cue i. The stable
    // sort keeps cues with equal starts in project order, and it works on this list alone:
    // settings_ keeps the original order.
    if (settings.burnCaptions() && !settings.captions().isEmpty()) {
        captionCues_ = settings.captions();
        std::stable_sort(
            captionCues_.begin(), captionCues_.end(),
            [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
        const double maxWidth = 0.84 * canvas_.width();
        for (const CaptionCue& cue : std::as_const(captionCues_))
            captionSprites_.append(*parts.sprite(
                cue.text, settings.captionStyle(), settings.captionSize(), maxWidth, unit_, [&] {
                    return Captions::sprite(cue.text, settings.captionStyle(),
                                            settings.captionSize(), maxWidth, unit_);
                }));
    }

    // The layout's enum value is the index, so it must stay below the array's four entries.
    for (const CameraLayout layout : CameraOptions::layouts())
        layoutStates_[size_t(layout)] = baseState(layout);
}

QFuture<std::shared_ptr<const StudioRenderer>>
StudioRenderer::make(StudioSettings settings, QSizeF sourceSize, double duration, double fps,
                     std::shared_ptr<const CursorTrack> track, bool hasCamera,
                     std::optional<VoiceActivity> voice, std::shared_ptr<StudioRendererCache> cache,
                     BackgroundPictures pictures) {
    // Capturing by value keeps the track and the cache alive until the worker is done. The
    // constructor uses the raw cache pointer only while it runs; null makes it use its own scratch
    // cache.
    return Async::run([=]() -> std::shared_ptr<const StudioRenderer> {
        return std::make_shared<const StudioRenderer>(settings, sourceSize, duration, fps, track,
                                                      hasCamera, voice, cache.get(), pictures);
    });
}

QSize StudioRenderer::canvasFor(StudioFormat format, QSizeF source, qint64 resolution) {
    const QSizeF size = StudioFormats::canvasSize(format, source, resolution);
    double w = size.width(), h = size.height();
    // Sizes too small or not finite lose their shape: each side is clamped alone, so 1 × 9000
    // becomes 2 × 8640. The finite test comes first because converting infinity or NaN to int is
    // undefined.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 2 || h < 2)
        return {std::isfinite(w) ? int(std::clamp(w, 2.0, kLargestCanvasSide)) : 2,
                std::isfinite(h) ? int(std::clamp(h, 2.0, kLargestCanvasSide)) : 2};
    // Scales down only: 17280 × 9720 becomes 8640 × 4860. The lower limit is applied again after
    // rounding, since a very thin canvas can shrink below 2.
    const double scale = std::min(1.0, kLargestCanvasSide / std::max(w, h));
    return {std::max(2, int(rounded(w * scale))), std::max(2, int(rounded(h * scale)))};
}

QRectF StudioRenderer::placement(QSize canvas, QSizeF source, double inset) {
    const double availableWidth = canvas.width() - 2 * inset;
    const double availableHeight = canvas.height() - 2 * inset;
    // An inset of more than half the canvas gives an empty rectangle instead of a negative one,
    // and source sides below 1 never divide by zero. On 1920 × 1080 with inset 94, a 16:9 source
    // lands at (167, 94), 1586 × 892.
    const double s = std::max(0.0, std::min(availableWidth / std::max(1.0, source.width()),
                                            availableHeight / std::max(1.0, source.height())));
    const double w = rounded(source.width() * s);
    const double h = rounded(source.height() * s);
    return {rounded((canvas.width() - w) / 2), rounded((canvas.height() - h) / 2), w, h};
}

QRectF StudioRenderer::fit(QSizeF size, const QRectF& rect) {
    const double s = std::min(rect.width() / std::max(1.0, size.width()),
                              rect.height() / std::max(1.0, size.height()));
    const double w = rounded(size.width() * s);
    const double h = rounded(size.height() * s);
    return {rounded(rect.center().x() - w / 2), rounded(rect.center().y() - h / 2), w, h};
}

// Its own inverse: in a height of 100, a rectangle 20 high at y 10 goes to 70, and from 70 back to
// 10.
QRectF StudioRenderer::flipped(const QRectF& rect, double canvasHeight) {
    return {rect.x(), canvasHeight - rect.bottom(), rect.width(), rect.height()};
}

QImage StudioRenderer::makeBackground(const BackgroundStyle& style, QSize canvas,
                                      const BackgroundPictures& pictures) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // The video has no transparency: a transparent fill shows black.
    image.fill(Qt::black);
    if (style.fill.kind != BackgroundStyle::Fill::Kind::transparent) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        BackgroundFill::drawFill(p, style.fill, QRectF(QPointF(0, 0), canvas), pictures);
    }
    return image;
}

void StudioRenderer::fillRoundedShape(QPainter& painter, const QRectF& rect, double radius,
                                      const QColor& color) {
    const QRectF r = rect.normalized();
    // A 200 × 100 rectangle asked for radius 80 gets 50, and a negative radius gives square
    // corners.
    const double corner = std::max(0.0, std::min(std::min(r.width(), r.height()) / 2, radius));
    painter.fillPath(DS::continuousRoundedRect(r, corner), color);
}

QImage StudioRenderer::roundedRect(const QRectF& rect, double radius, QSize canvas,
                                   const QColor& color) {
    QImage image = transparentImage(canvas);
    if (image.isNull())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedShape(p, rect, radius, color);
    return image;
}

QImage StudioRenderer::alpha(const QImage& image, double opacity) {
    // Near full opacity the same image is returned, sharing its pixels instead of being redrawn.
    if (opacity >= 0.999)
        return image;
    QImage out = transparentImage(image.size());
    // Written as a negation so that NaN, like zero and below, gives a fully transparent image.
    if (out.isNull() || !(opacity > 0))
        return out;
    QPainter p(&out);
    p.setOpacity(opacity);
    p.drawImage(0, 0, image);
    return out;
}

StudioRenderer::Cursor StudioRenderer::makeCursor(StudioCursorStyle style, double size) {
    // The negated test also rejects NaN. The result has no sprite and a hotspot at (0, 0).
    if (!(size > 0) || !std::isfinite(size) || size > 1000)
        return {};
    switch (style) {
    case StudioCursorStyle::hidden:
        return {};
    case StudioCursorStyle::dot: {
        // Four pixels are left on each side for the soft shadow, whose sigma is 1.5. Size 1 gives
        // a disc of 18 in a square of 26, with the hotspot at (13, 13).
        const double d = std::max(18 * size, 8.0);
        const double side = d + 8;
        QImage image = transparentImage(QSize(int(std::ceil(side)), int(std::ceil(side))));
        if (image.isNull())
            return {std::nullopt, {side / 2, side / 2}};
        const QRectF square(0, 0, side, side);
        const auto disc = [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(square.adjusted(4, 4, -4, -4));
        };
        const QImage shadow = shadowOf(image.size(), disc, {}, 3, QColor(0, 0, 0, 128));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(0, 0, shadow);
        disc(p);
        // Leaves a black centre 0.56 of the disc's width. disc() has already switched the pen off
        // on this painter, so the centre gets no outline.
        const double inner = 0.22 * d + 4;
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.85f));
        p.drawEllipse(square.adjusted(inner, inner, -inner, -inner));
        return {image, {side / 2, side / 2}};
    }
    case StudioCursorStyle::arrow:
        break;
    }
    const double k = 1.15 * size;
    // The margin holds the outline, which reaches 1.2 k outwards, and the blurred shadow moved
    // down by k. The shape's tip is its origin, so it lands at (m, m), which is also the hotspot.
    const double m = 4 * k;
    static const QPointF shape[] = {{0, 0},      {0, 17.5},   {4.2, 13.7}, {6.9, 20.1},
                                    {9.7, 19.0}, {7.0, 12.7}, {12.4, 12.7}};
    QPolygonF arrow;
    for (const QPointF& point : shape)
        arrow << point * k + QPointF(m, m);
    QPainterPath outline;
    outline.addPolygon(arrow);
    outline.closeSubpath();
    // 12.4 and 20.1 are the largest x and y in the shape above and must follow it if it changes.
    // Size 1 gives 24 × 33 pixels.
    QImage image =
        transparentImage(QSize(int(std::ceil(12.4 * k + 2 * m)), int(std::ceil(20.1 * k + 2 * m))));
    if (image.isNull())
        return {std::nullopt, {m, m}};
    const QPen white(Qt::white, 2.4 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto stroke = [&](QPainter& p) { p.strokePath(outline, white); };
    const QImage shadow =
        shadowOf(image.size(), stroke, {0, k}, 2.5 * k, QColor::fromRgbF(0, 0, 0, 0.45f));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, shadow);
    // The order matters: the black fill covers the inner half of the stroke, leaving a white
    // border 1.2 k wide outside the shape.
    stroke(p);
    p.fillPath(outline, Qt::black);
    return {image, {m, m}};
}

QImage StudioRenderer::makeRing(double diameter) {
    // The fraction is cut off, and a diameter that is not finite gives the smallest ring.
    const int side = int(std::clamp(std::isfinite(diameter) ? diameter : 16.0, 16.0, 4096.0));
    QImage image = transparentImage(QSize(side, side));
    if (image.isNull())
        return image;
    // The pen is centred on the ellipse's edge, so at side 100 the line spans 5 to 11 pixels from
    // the image's border and is not clipped.
    const double inset = 0.08 * side;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.95f), 0.06 * side));
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.22f));
    p.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    return image;
}

CameraFrameState StudioRenderer::baseState(CameraLayout layout) const {
    const double width = canvas_.width(), height = canvas_.height();
    const double m = std::min(width, height);
    // On 1920 × 1080 a camera size of 0.25 gives a bubble of 270 with a gap of 38, at (1612, 772)
    // when the corner is neither left nor top.
    const double d = rounded(settings_.cameraSize() * m);
    const double g = rounded(0.035 * m);
    const CameraCorner corner = settings_.cameraCorner();
    const bool left = corner == CameraCorner::bottomLeft || corner == CameraCorner::topLeft;
    const bool top = corner == CameraCorner::topRight || corner == CameraCorner::topLeft;
    const QRectF bubble(left ? g : width - g - d, top ? g : height - g - d, d, d);
    const double rb = settings_.cameraShape() == StudioCameraShape::circle ? 0.5 * d : 0.22 * d;
    const BackgroundStyle& style = settings_.background();
    const double pad = style.padding * unit_;
    const double rp = std::max(14 * unit_, style.cornerRadius * unit_);

    switch (layout) {
    case CameraLayout::overlay:
        // Only this layout ends in 1; the other three give 0 there.
        return {videoRect_, 1, bubble, rb, 1, 1};
    case CameraLayout::side: {
        const double gap = std::max(pad, 24 * unit_);
        // A square canvas counts as wide. With 1920 × 1080 and a pad and gap of 60, the camera
        // column is 626 wide at x 1234, and the recording is fitted into the 1114 left over.
        if (width >= height) {
            const double cw = rounded(0.36 * (width - 2 * pad - gap));
            return {fit(videoRect_.size(),
                        QRectF(pad, pad, width - 2 * pad - gap - cw, height - 2 * pad)),
                    1,
                    QRectF(width - pad - cw, pad, cw, height - 2 * pad),
                    rp,
                    1,
                    0};
        }
        // On a tall canvas the camera goes below the recording: 1080 × 1920 with the same pad and
        // gap gives it a height of 696 at y 1164.
        const double ch = rounded(0.4 * (height - 2 * pad - gap));
        return {
            fit(videoRect_.size(), QRectF(pad, pad, width - 2 * pad, height - 2 * pad - gap - ch)),
            1,
            QRectF(pad, height - pad - ch, width - 2 * pad, ch),
            rp,
            1,
            0};
    }
    case CameraLayout::camera: {
        // The recording keeps 88 per cent of its size here, and this is the only layout with 0 as
        // its second value.
        const double dx = 0.06 * videoRect_.width(), dy = 0.06 * videoRect_.height();
        return {videoRect_.adjusted(dx, dy, -dx, -dy),
                0,
                QRectF(pad, pad, width - 2 * pad, height - 2 * pad),
                rp,
                1,
                0};
    }
    case CameraLayout::screen: {
        // Taking 0.3 off each side leaves 0.4 of the bubble, and the radius is scaled by the same
        // 0.4, so a circle stays one: 270 with radius 135 becomes 108 with radius 54.
        const double shrink = 0.3 * d;
        return {videoRect_, 1, bubble.adjusted(shrink, shrink, -shrink, -shrink), 0.4 * rb, 0, 0};
    }
    }
    // Reached only by a value outside the four cases.
    return {};
}
