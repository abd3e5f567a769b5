// StudioRenderer's frames: the per-time functions and render(). Everything here only reads
// the renderer, so frames render on several threads at once.
#include "studio/render/StudioRenderer.h"

#include "background/FrameShadow.h"
#include "design/DS.h"
#include "platform/imaging/ImageFilters.h"
#include "studio/model/AreaEffects.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double kNoZoom = 1.0001;     // scales up to this draw no zoom
constexpr double kZoomRamp = 0.7;      // longest ease of a zoom segment, seconds
constexpr double kLoupeRamp = 0.5;     // longest ease of a loupe, seconds
constexpr double kRingSeconds = 0.5;   // a click ring grows and fades over this
constexpr double kPressSeconds = 0.16; // the cursor is pressed smaller this long
constexpr double kPressScale = 0.82;   // ... to this size
constexpr double kCameraFade = 0.45;   // camera spans blend in and out over this
constexpr double kSilenceHold = 1.5;   // silence before the bubble starts to fade
constexpr double kCaptionFade = 0.12;  // captions fade in and out over this
constexpr double kVisible = 0.01;      // weights and opacities below this draw nothing
constexpr double kOpaque = 0.999;      // opacities from this on are not applied
constexpr double kLargestPanBlur = 20; // pixels
constexpr double kLargestZoomBlur = 7; // pixels

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

// The two canvas-size images of a motion-blurred frame, kept by each rendering thread from
// frame to frame: mapping fresh memory for a canvas costs more than drawing it.
struct BlurScratch {
    QImage video;
    QImage blurred;
};

BlurScratch& blurScratch() {
    thread_local BlurScratch scratch;
    return scratch;
}

// A transparent canvas-size layer in `image`, reusing its pixels when they fit.
bool clearLayer(QImage& image, QSize size) {
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied ||
        !image.isDetached())
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    return true;
}

// Frames in a format QPainter draws without converting on every call.
QImage drawable(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

// What `paint` draws (through `toDevice`) on a new layer that covers `box` (device pixels),
// then cut by `cut`.
QImage layerOf(const QTransform& toDevice, const QRect& box,
               const std::function<void(QPainter&)>& paint,
               const std::function<void(QPainter&)>& cut) {
    QImage layer = transparentImage(box.size());
    if (layer.isNull())
        return layer;
    QPainter p(&layer);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(toDevice * QTransform::fromTranslate(-box.x(), -box.y()));
    paint(p);
    cut(p);
    return layer;
}

// Clears a layer that covers `box` (device pixels) outside the rounded rectangle `shape`
// (in the same pixels), with a smooth edge.
void keepOnly(QPainter& p, const QRect& box, const QRectF& shape, double radius) {
    p.resetTransform();
    p.translate(-box.topLeft());
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(box).adjusted(-1, -1, 1, 1));
    const double corner =
        std::max(0.0, std::min(std::min(shape.width(), shape.height()) / 2, radius));
    outside.addPath(DS::continuousRoundedRect(shape.normalized(), corner));
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.fillPath(outside, Qt::black);
}

// A person mask (white where the person is) as an alpha channel, for DestinationIn.
QImage alphaOf(const QImage& mask) {
    if (mask.format() == QImage::Format_Alpha8)
        return mask;
    const QImage gray = mask.convertToFormat(QImage::Format_Grayscale8);
    QImage alpha(gray.size(), QImage::Format_Alpha8);
    if (alpha.isNull())
        return alpha;
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), gray.width(), alpha.scanLine(y));
    return alpha;
}

} // namespace

double StudioRenderer::ease(double p) {
    if (!(p > 0))
        return 0;
    if (p > 1)
        return 1;
    if (p < 0.5)
        return 4 * p * p * p;
    const double q = 2 - 2 * p;
    return 1 - q * q * q / 2;
}

StudioRenderer::Camera StudioRenderer::camera(double t) const {
    double best = 0, target = 1;
    QPointF focus(0.5, 0.5);
    for (const ZoomSegment& segment : segments_) {
        if (!(segment.start <= t && t <= segment.end))
            continue;
        // A scale of 1 or less only comes from a damaged project: it zooms nothing (and a
        // scale of 0 would size the viewport by a division by zero).
        if (!(segment.scale > 1) || !std::isfinite(segment.scale))
            continue;
        const double ramp = std::min((segment.end - segment.start) / 3, kZoomRamp);
        if (!(ramp > 0))
            continue; // a segment without length never takes effect
        const double weight = ease((t - segment.start) / ramp) * ease((segment.end - t) / ramp);
        if (weight > best) { // strictly: on a tie the earlier segment stays
            best = weight;
            target = segment.scale;
            focus = segment.follow ? focusPath_->at(t) : QPointF(segment.focusX, segment.focusY);
        }
    }
    const double k = 1 + (target - 1) * best;
    const QSizeF view(canvas_.width() / k, canvas_.height() / k);
    if (k <= kNoZoom)
        return {k, QRectF(QPointF(0, 0), view)};
    // The viewport follows the focus but stays inside the video; a video narrower than the
    // viewport is centred in it.
    const auto origin = [](double min, double length, double f, double span) {
        if (length >= span)
            return std::clamp(min + (std::isfinite(f) ? f : 0.5) * length - span / 2, min,
                              min + length - span);
        return min + length / 2 - span / 2;
    };
    return {k, QRectF(origin(videoRect_.x(), videoRect_.width(), focus.x(), view.width()),
                      origin(videoRect_.y(), videoRect_.height(), focus.y(), view.height()),
                      view.width(), view.height())};
}

double StudioRenderer::cursorAlpha(double t) const {
    double hide = 0;
    for (const EffectSpan& span : cursorHides_)
        hide = std::max(hide, AreaEffects::fade(span, t));
    return cursorVisibility_->alpha(t) * (1 - hide);
}

CameraFrameState StudioRenderer::cameraState(double t) const {
    if (!hasCamera_)
        return {videoRect_, 1, QRectF(), 0, 0, 0};
    CameraFrameState state = layoutState(settings_.cameraLayout());
    for (const CameraSpan& span : settings_.cameraSpans()) {
        if (span.start <= t && t <= span.end) {
            state = state.blended(layoutState(span.layout), span.amount(t, kCameraFade));
            break; // the first covering span decides
        }
    }
    if (settings_.hideCameraWhenSilent() && voice_ && state.bubbleWeight > 0)
        state.cameraAlpha *= 1 - (1 - voice_->presence(t, kSilenceHold)) * state.bubbleWeight;
    return state;
}

QPointF StudioRenderer::normalizedPoint(QPointF output, double t) const {
    const Camera c = camera(t);
    const QPointF q(c.viewport.x() + output.x() / c.scale, c.viewport.y() + output.y() / c.scale);
    return {(q.x() - videoRect_.x()) / std::max(1.0, videoRect_.width()),
            (q.y() - videoRect_.y()) / std::max(1.0, videoRect_.height())};
}

QImage StudioRenderer::render(const QImage& source, const QImage& cameraFrame,
                              const QImage& cameraMask, double t, QImage canvas) const {
    const Camera zoom = camera(t);
    const CameraFrameState state = cameraState(t);
    // A frame at rest (no zoom now or half a frame before, so no motion blur either; the
    // video in its place and opaque) starts from the background with its shadow and bezel
    // drawn once for the look.
    const bool framed = zoom.scale <= kNoZoom &&
                        camera(std::max(0.0, t - 0.5 / fps_)).scale <= kNoZoom &&
                        state.screen == videoRect_ && state.screenAlpha >= kOpaque;
    const QImage& base = framed ? *framedBackground_ : *background_;
    QImage out = std::move(canvas);
    if (!base.isNull() && out.size() == base.size() && out.format() == base.format() &&
        out.isDetached()) {
        for (int y = 0; y < base.height(); ++y)
            std::memcpy(out.scanLine(y), base.constScanLine(y), size_t(base.bytesPerLine()));
    } else {
        out = base.copy();
    }
    if (out.isNull())
        return out;
    // The area effects are worked out on the recorded frame and drawn with it wherever it
    // is drawn (the framed video, the loupe).
    const QImage frame = drawable(source);
    const AreaEffects::EffectedFrame effected = areaEffects_.isEmpty()
                                                    ? AreaEffects::EffectedFrame{frame, {}}
                                                    : AreaEffects::effected(frame, areaEffects_, t);
    drawFrame(out, effected, zoom, state, t, framed);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!cameraFrame.isNull())
        drawCamera(p, cameraFrame, cameraMask, state);
    drawCaption(p, t);
    return out;
}

void StudioRenderer::drawFrame(QImage& out, const AreaEffects::EffectedFrame& source,
                               const Camera& zoom, const CameraFrameState& state, double t,
                               bool framed) const {
    const double frameAlpha = state.screenAlpha;
    if (!(frameAlpha > 0.001))
        return;
    const QRectF canvasRect(QPointF(0, 0), QSizeF(canvas_));
    // The camera layout's screen rectangle: the frame scaled so that the video's top-left
    // corner lands on the screen's; rings, loupe and cursor move with it.
    QTransform layout;
    if (state.screen != videoRect_) {
        const double q = state.screen.width() / std::max(1.0, videoRect_.width());
        layout = QTransform(q, 0, 0, q, state.screen.x() - q * videoRect_.x(),
                            state.screen.y() - q * videoRect_.y());
    }
    // A frame faded as a whole is drawn on a layer of its own first; otherwise straight
    // onto the background (source-over is associative, so the result is the same).
    QImage layer;
    const bool separate = frameAlpha < kOpaque;
    if (separate) {
        layer = transparentImage(canvas_);
        if (layer.isNull())
            return;
    }
    QImage& target = separate ? layer : out;
    const QTransform toTarget = separate ? QTransform() : layout;
    const QRectF deviceClip = toTarget.mapRect(canvasRect) & QRectF(target.rect());

    const double k = zoom.scale;
    const QTransform zoomed =
        k > kNoZoom ? QTransform(k, 0, 0, k, -zoom.viewport.x() * k, -zoom.viewport.y() * k)
                    : QTransform();
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(toTarget);
        p.setClipRect(canvasRect); // the frame ends at the canvas's edge

        // Motion blur: how the camera moved over the last half frame.
        const double amount = settings_.motionBlur();
        enum class Blur { none, zoom, pan } blur = Blur::none;
        QPointF blurCenter;
        double blurSize = 0, blurAngle = 0;
        if (amount > 0.01) {
            const Camera before = camera(std::max(0.0, t - 0.5 / fps_));
            const double change = k - before.scale;
            const QPointF pan = (zoom.viewport.center() - before.viewport.center()) * k;
            if (std::abs(change) > 0.004) {
                // The canvas point that keeps its output position in both frames.
                const QPointF fixed(
                    (zoom.viewport.x() * k - before.viewport.x() * before.scale) / change,
                    (zoom.viewport.y() * k - before.viewport.y() * before.scale) / change);
                blur = Blur::zoom;
                blurCenter = QPointF(
                    std::clamp((fixed.x() - zoom.viewport.x()) * k, 0.0, canvasRect.width()),
                    std::clamp((fixed.y() - zoom.viewport.y()) * k, 0.0, canvasRect.height()));
                blurSize = std::min(amount * std::abs(change) * 160, kLargestZoomBlur);
            } else if (std::hypot(pan.x(), pan.y()) > 1.5) {
                blur = Blur::pan;
                blurSize = std::min(amount * std::hypot(pan.x(), pan.y()) * 1.1, kLargestPanBlur);
                blurAngle = std::atan2(pan.y(), pan.x()); // canvas y points down, as the image's
            }
        }
        if (blur == Blur::none) {
            drawFramedVideo(p, source, zoomed * toTarget, deviceClip, framed);
        } else {
            BlurScratch& scratch = blurScratch();
            if (clearLayer(scratch.video, canvas_)) {
                {
                    QPainter vp(&scratch.video);
                    vp.setRenderHint(QPainter::Antialiasing);
                    vp.setRenderHint(QPainter::SmoothPixmapTransform);
                    drawFramedVideo(vp, source, zoomed, canvasRect);
                }
                if (blur == Blur::zoom)
                    ImageFilters::zoomBlur(scratch.video, blurCenter, blurSize, scratch.blurred);
                else
                    ImageFilters::lineBlur(scratch.video, blurSize, blurAngle, scratch.blurred);
                p.drawImage(0, 0, scratch.blurred);
            }
        }

        const double cursorOpacity = cursorAlpha(t);
        if (settings_.clickEffect() && cursorOpacity > kVisible)
            drawRings(p, zoom, t, cursorOpacity);
        drawLoupe(p, source, zoom, t);
        if (cursorSprite_ && cursorOpacity > kVisible)
            drawCursor(p, zoom, t, cursorOpacity);
    }
    if (separate) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(layout);
        p.setOpacity(frameAlpha);
        p.drawImage(0, 0, layer);
    }
}

void StudioRenderer::drawAround(QPainter& p, const QTransform& toDevice) const {
    const StudioRendererCache::FrameImages& frame = *frame_;
    if (frame.shadow.isNull() && frame.bezel.isNull())
        return;
    const QRectF video = videoRect_;
    const double corner = cornerInset();
    // Shadow and bezel show only around the video and in its rounded corners: the opaque
    // middle of the video covers them (a pixel in from its edges, so that no rounding opens
    // a seam).
    QRegion around(QRectF(QPointF(0, 0), QSizeF(canvas_)).toAlignedRect());
    around -= QRegion(video.adjusted(corner, 1, -corner, -1).toRect());
    around -= QRegion(video.adjusted(1, corner, -1, -corner).toRect());
    p.save();
    p.setTransform(toDevice);
    p.setClipRegion(around, Qt::IntersectClip);
    if (!frame.shadow.isNull())
        p.drawImage(0, 0, frame.shadow);
    if (!frame.bezel.isNull())
        p.drawImage(0, 0, frame.bezel);
    p.restore();
}

double StudioRenderer::cornerInset() const {
    // How far in from each corner the rounded mask cuts the video: the continuous corner
    // leaves the edge 1.528 radii before the corner.
    return std::min({std::ceil(1.528 * radius_) + 1, std::floor(videoRect_.width() / 2),
                     std::floor(videoRect_.height() / 2)});
}

void StudioRenderer::drawFramedVideo(QPainter& p, const AreaEffects::EffectedFrame& source,
                                     const QTransform& toDevice, const QRectF& deviceClip,
                                     bool framed) const {
    const StudioRendererCache::FrameImages& frame = *frame_;
    const QRectF video = videoRect_;
    const double corner = cornerInset();
    if (!framed)
        drawAround(p, toDevice);
    if (source.frame.isNull())
        return;

    // The opaque middle of the video straight onto the target, in three tiles that leave
    // out the corners (adjacent tiles share their edges, so no pixel is left or drawn
    // twice); each corner on a small layer cut by the mask.
    const QRectF tiles[] = {
        video.adjusted(corner, 0, -corner, 0),
        {video.left(), video.top() + corner, corner, video.height() - 2 * corner},
        {video.right() - corner, video.top() + corner, corner, video.height() - 2 * corner},
    };
    p.save();
    p.setTransform(toDevice);
    for (const QRectF& tile : tiles) {
        if (tile.isEmpty())
            continue;
        p.save();
        p.setClipRect(tile, Qt::IntersectClip);
        source.draw(p, video);
        p.restore();
    }
    p.restore();
    const QRectF corners[] = {
        {video.left(), video.top(), corner, corner},
        {video.right() - corner, video.top(), corner, corner},
        {video.left(), video.bottom() - corner, corner, corner},
        {video.right() - corner, video.bottom() - corner, corner, corner},
    };
    const QRect visible = deviceClip.toAlignedRect();
    for (const QRectF& square : corners) {
        const QRect box = toDevice.mapRect(square).toAlignedRect() & visible;
        if (box.isEmpty() || square.isEmpty())
            continue;
        const QImage layer = layerOf(
            toDevice, box, [&](QPainter& paint) { source.draw(paint, video); },
            [&](QPainter& cut) {
                if (frame.mask.isNull())
                    return;
                cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                cut.drawImage(0, 0, frame.mask);
            });
        // Only the corner square of the layer: the tiles drew the rest.
        p.save();
        p.setTransform(toDevice);
        p.setClipRect(square, Qt::IntersectClip);
        p.resetTransform();
        p.drawImage(box.topLeft(), layer);
        p.restore();
    }
}

void StudioRenderer::drawRings(QPainter& p, const Camera& zoom, double t, double opacity) const {
    if (ringSprite_.isNull())
        return;
    const double k = zoom.scale;
    for (const CursorTrack::Click& click : clicks_) {
        if (!(click.t <= t && t <= click.t + kRingSeconds))
            continue;
        const double progress = (t - click.t) / kRingSeconds;
        const double size = 0.35 + 0.9 * ease(progress);
        // The click's recorded position, not the smoothed path.
        const QPointF at((videoRect_.x() + click.x * videoRect_.width() - zoom.viewport.x()) * k,
                         (videoRect_.y() + click.y * videoRect_.height() - zoom.viewport.y()) * k);
        const QSizeF drawn = QSizeF(ringSprite_.size()) * size * std::sqrt(k);
        p.save();
        p.setOpacity((1 - progress) * opacity);
        p.drawImage(QRectF(at - QPointF(drawn.width() / 2, drawn.height() / 2), drawn),
                    ringSprite_);
        p.restore();
    }
}

void StudioRenderer::drawLoupe(QPainter& p, const AreaEffects::EffectedFrame& source,
                               const Camera& zoom, double t) const {
    const ZoomSegment* loupe = nullptr;
    for (const ZoomSegment& segment : loupes_)
        if (segment.start <= t && t <= segment.end) {
            loupe = &segment;
            break; // later covering loupes are ignored
        }
    // A loupe without length, or one that does not magnify (only from a damaged project),
    // shows nothing.
    if (!loupe || source.frame.isNull() || !(loupe->scale > 1) || !std::isfinite(loupe->scale))
        return;
    const double ramp = std::min((loupe->end - loupe->start) / 3, kLoupeRamp);
    if (!(ramp > 0))
        return;
    const double c = ease(std::min({1.0, (t - loupe->start) / ramp, (loupe->end - t) / ramp}));
    if (c <= kVisible)
        return;
    const double k = zoom.scale;
    const QPointF focus = loupe->follow ? focusPath_->at(t) : QPointF(loupe->focusX, loupe->focusY);
    const QPointF lens((videoRect_.x() + focus.x() * videoRect_.width() - zoom.viewport.x()) * k,
                       (videoRect_.y() + focus.y() * videoRect_.height() - zoom.viewport.y()) * k);
    const double magnification = (1 + (loupe->scale - 1) * c) * k;
    const double radius = (0.55 + 0.45 * c) * 0.17 * std::min(canvas_.width(), canvas_.height());
    // The video as shown, magnified by magnification / k about the lens centre.
    const QPointF shown((videoRect_.x() - zoom.viewport.x()) * k,
                        (videoRect_.y() - zoom.viewport.y()) * k);
    const QRectF picture(lens + (shown - lens) * (magnification / k),
                         videoRect_.size() * magnification);
    const QRectF square(lens.x() - radius, lens.y() - radius, 2 * radius, 2 * radius);

    const double border = std::max(3 * unit_, 2.0);
    const double sigma = 16 * unit_, drop = 10 * unit_;
    const double margin = std::max(border, 3 * sigma + drop) + 2;
    const QRect area = square.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    QImage layer = transparentImage(area.size());
    if (layer.isNull())
        return;
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        lp.translate(-area.topLeft());
        FrameShadow{QPointF(0, drop), 2 * sigma, QColor::fromRgbF(0, 0, 0, 0.5f)}.paint(lp, square,
                                                                                        radius);
        fillRoundedShape(lp, square.adjusted(-border, -border, border, border), radius + border,
                         QColor::fromRgbF(1, 1, 1, 0.95f));
        // The lens is limited to its disc.
        const QRect lensBox = square.toAlignedRect();
        const QImage glass = layerOf(
            QTransform(), lensBox, [&](QPainter& paint) { source.draw(paint, picture); },
            [&](QPainter& cut) { keepOnly(cut, lensBox, square, radius); });
        lp.drawImage(lensBox.topLeft(), glass);
    }
    p.save();
    p.setOpacity(c);
    p.drawImage(area.topLeft(), layer);
    p.restore();
}

void StudioRenderer::drawCursor(QPainter& p, const Camera& zoom, double t, double opacity) const {
    const double k = zoom.scale;
    const QPointF at = cursorPath_->at(t);
    const QPointF tip((videoRect_.x() + at.x() * videoRect_.width() - zoom.viewport.x()) * k,
                      (videoRect_.y() + at.y() * videoRect_.height() - zoom.viewport.y()) * k);
    // The cursor grows with the zoom, but less; a click presses it smaller for a moment.
    double f = std::sqrt(k);
    if (std::any_of(clicks_.begin(), clicks_.end(), [&](const CursorTrack::Click& c) {
            return c.t <= t && t <= c.t + kPressSeconds;
        }))
        f *= kPressScale;
    const QImage& sprite = *cursorSprite_;
    p.save();
    p.setOpacity(opacity);
    p.drawImage(QRectF(tip - cursorHotspot_ * f, QSizeF(sprite.size()) * f), sprite);
    p.restore();
}

void StudioRenderer::drawCamera(QPainter& p, const QImage& frame, const QImage& mask,
                                const CameraFrameState& state) const {
    const QRectF rect = state.camera;
    if (rect.width() <= 2 || rect.height() <= 2 || state.cameraAlpha <= kVisible || frame.isNull())
        return;
    QImage picture = drawable(frame);
    const double cw = picture.width(), ch = picture.height();
    const bool cutOut = settings_.cameraRemoveBackground() && !mask.isNull();
    if (cutOut) {
        // The person alone on transparency: the mask, stretched over the camera picture, as
        // its alpha.
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.detach();
        QPainter mp(&picture);
        mp.setRenderHint(QPainter::SmoothPixmapTransform);
        mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mp.drawImage(QRectF(0, 0, cw, ch), alphaOf(mask));
    }
    // The picture covers the rectangle, centred, overflowing on one axis; mirrored about
    // its own middle.
    const double s = std::max(rect.width() / std::max(1.0, cw), rect.height() / std::max(1.0, ch));
    const QRectF fill(rect.center() - QPointF(cw * s / 2, ch * s / 2), QSizeF(cw * s, ch * s));
    QTransform mirror;
    if (settings_.cameraMirror())
        mirror = QTransform(-1, 0, 0, 1, 2 * fill.center().x(), 0);

    p.save();
    p.setOpacity(std::min(1.0, state.cameraAlpha));
    if (cutOut) {
        // No frame, ring or shadow: the person cut to the rectangle.
        p.setClipRect(rect);
        p.setTransform(mirror, true);
        p.drawImage(fill, picture);
        p.restore();
        return;
    }
    const double border = std::max(3 * unit_, 2.0);
    const double sigma = 14 * unit_, drop = 8 * unit_;
    const double margin = std::max(border, 3 * sigma + drop) + 2;
    const QRect area = rect.adjusted(-margin, -margin, margin, margin).toAlignedRect() &
                       QRect(QPoint(0, 0), canvas_).adjusted(-1, -1, 1, 1);
    QImage layer = transparentImage(area.size());
    if (layer.isNull()) {
        p.restore();
        return;
    }
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        lp.translate(-area.topLeft());
        FrameShadow{QPointF(0, drop), 2 * sigma, QColor::fromRgbF(0, 0, 0, 0.45f)}.paint(
            lp, rect, state.cameraRadius);
        fillRoundedShape(lp, rect.adjusted(-border, -border, border, border),
                         state.cameraRadius + border, QColor::fromRgbF(1, 1, 1, 0.92f));
        const QRect bubbleBox = rect.toAlignedRect();
        const QImage bubble = layerOf(
            mirror, bubbleBox, [&](QPainter& paint) { paint.drawImage(fill, picture); },
            [&](QPainter& cut) { keepOnly(cut, bubbleBox, rect, state.cameraRadius); });
        lp.drawImage(bubbleBox.topLeft(), bubble);
    }
    p.drawImage(area.topLeft(), layer);
    p.restore();
}

void StudioRenderer::drawCaption(QPainter& p, double t) const {
    // Only the first cue (by start) that covers the time is a candidate.
    for (qsizetype i = 0; i < captionCues_.size(); ++i) {
        const CaptionCue& cue = captionCues_[i];
        if (!(cue.start <= t && t <= cue.end))
            continue;
        const std::optional<QImage>& sprite = captionSprites_.value(i);
        if (!sprite || sprite->isNull())
            return;
        const double opacity =
            std::min({(t - cue.start) / kCaptionFade, 1.0, (cue.end - t) / kCaptionFade});
        if (opacity <= 0.001)
            return;
        const double margin = std::round(0.075 * canvas_.height());
        const double x = std::round((canvas_.width() - sprite->width()) / 2.0);
        const double y = settings_.captionPosition() == CaptionPosition::top
                             ? margin
                             : canvas_.height() - sprite->height() - margin;
        p.save();
        p.setOpacity(opacity);
        p.drawImage(QPointF(x, y), *sprite);
        p.restore();
        return;
    }
}
