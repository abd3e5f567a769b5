#pragma once

#include "background/BackgroundPictures.h"
#include "recording/core/CursorTrack.h"
#include "studio/model/AreaEffects.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/CursorVisibility.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/SmoothedPath.h"
#include "studio/model/StudioSettings.h"
#include "studio/model/VoiceActivity.h"
#include "studio/model/ZoomSegment.h"
#include "studio/render/CameraFrameState.h"
#include "studio/render/StudioRendererCache.h"

#include <QFuture>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <array>
#include <memory>
#include <optional>

class QPainter;

// The per-frame renderer of one Studio project. Set-up (this class's constructor) turns the
// project, the recording's size, duration, frame rate, cursor track and voice activity into
// everything that does not change from frame to frame: the canvas, the video's place on it,
// the background, the rounded mask, shadow and device bezel, the cursor and click-ring
// sprites, the smoothed paths, the spans split by kind, the idle-cursor fading, the caption
// sprites and the camera layouts. Immutable once made, so frames may be drawn from any thread,
// several at once: render() and the per-time functions only read it.
//
// Geometry is in canvas pixels, origin top-left, y down; images are QImage
// ARGB32_Premultiplied in sRGB. Roundings round half away from zero.
class StudioRenderer {
public:
    // Canvases larger than this on a side are scaled down, keeping their shape.
    static constexpr double kLargestCanvasSide = 8640;

    // Never fails. A duration that is not finite (or negative) counts as 0; an fps below 2,
    // or not a number, as 1. With a cache, the costly parts come from it when their inputs
    // match an earlier renderer's. Picture and wallpaper fills come from `pictures`.
    StudioRenderer(const StudioSettings& settings, QSizeF sourceSize, double duration, double fps,
                   std::shared_ptr<const CursorTrack> track, bool hasCamera,
                   std::optional<VoiceActivity> voice, StudioRendererCache* cache,
                   const BackgroundPictures& pictures);

    // Set-up on a worker thread, so a look change never stalls the window.
    static QFuture<std::shared_ptr<const StudioRenderer>>
    make(StudioSettings settings, QSizeF sourceSize, double duration, double fps,
         std::shared_ptr<const CursorTrack> track, bool hasCamera,
         std::optional<VoiceActivity> voice, std::shared_ptr<StudioRendererCache> cache,
         BackgroundPictures pictures);

    const StudioSettings& settings() const { return settings_; }
    QSize canvas() const { return canvas_; }
    QRectF videoRect() const { return videoRect_; }
    double duration() const { return duration_; }
    int fps() const { return fps_; }
    QSizeF sourceSize() const { return sourceSize_; }
    double unit() const { return unit_; }
    double cornerRadius() const { return radius_; }
    double bezelThickness() const { return bezelThickness_; }
    const QImage& background() const { return *background_; }
    // Null when the style's shadow is 0, and without a device frame.
    const QImage& shadow() const { return frame_->shadow; }
    const QImage& mask() const { return frame_->mask; }
    const QImage& bezel() const { return frame_->bezel; }
    const std::optional<QImage>& cursorSprite() const { return cursorSprite_; }
    QPointF cursorHotspot() const { return cursorHotspot_; }
    const QImage& ringSprite() const { return ringSprite_; }
    const SmoothedPath& cursorPath() const { return *cursorPath_; }
    const SmoothedPath& focusPath() const { return *focusPath_; }
    const QList<CursorTrack::Click>& clicks() const { return clicks_; }
    const QList<ZoomSegment>& segments() const { return segments_; }
    const QList<ZoomSegment>& loupes() const { return loupes_; }
    const QList<EffectSpan>& areaEffects() const { return areaEffects_; }
    const QList<EffectSpan>& cursorHides() const { return cursorHides_; }
    const CursorVisibility& cursorVisibility() const { return *cursorVisibility_; }
    const QList<CaptionCue>& captionCues() const { return captionCues_; }
    const QList<std::optional<QImage>>& captionSprites() const { return captionSprites_; }
    bool hasCamera() const { return hasCamera_; }
    const std::optional<VoiceActivity>& voice() const { return voice_; }
    const CameraFrameState& layoutState(CameraLayout layout) const {
        return layoutStates_[size_t(layout)];
    }

    // The zoom camera at a source time: the effective zoom (1: none) and the part of the
    // canvas that fills the output frame, canvas / scale in size, (0, 0) when not zoomed.
    struct Camera {
        double scale = 1;
        QRectF viewport;
    };
    Camera camera(double time) const;
    // The drawn pointer's opacity at a source time, 0 to 1: idle fading and hide-cursor spans.
    double cursorAlpha(double time) const;
    // Where the recording and the camera sit at a source time: the project's layout, blended
    // towards a covering camera span's, the bubble dimmed while the speaker is silent.
    CameraFrameState cameraState(double time) const;
    // A point of the output frame (canvas pixels) at a source time as fractions of the
    // recording (top-left origin; not clamped). Undoes the placement and the zoom only.
    QPointF normalizedPoint(QPointF output, double time) const;

    // One output frame, canvas-size: the background; the recording with its area effects in
    // its rounded frame, zoomed and motion-blurred; click rings, loupe and cursor; all moved
    // and faded by the camera layout; the camera picture; the caption. `cameraFrame` and
    // `cameraMask` (the person's mask, white on black) may be null. Never fails: parts it
    // cannot draw are left out. `canvas`, an earlier frame nobody else holds, is drawn over
    // when it has the canvas's size and format, so that a run of frames (an export) reuses
    // its pictures' memory instead of mapping and clearing fresh pages for every frame.
    QImage render(const QImage& source, const QImage& cameraFrame, const QImage& cameraMask,
                  double time, QImage canvas = {}) const;

    // The cubic ease of zooms, loupes and rings: 0 up to 0, 4p³ to 0.5, then 1 − (2 − 2p)³ / 2
    // up to 1, then 1.
    static double ease(double p);

    // The canvas of a format for a source, capped at kLargestCanvasSide a side (keeping its
    // shape) and at least 2 × 2.
    static QSize canvasFor(StudioFormat format, QSizeF source, qint64 resolution);
    // The source's rectangle scaled to fit the canvas shrunk by `inset` on every side,
    // centred, with whole-pixel edges.
    static QRectF placement(QSize canvas, QSizeF source, double inset);
    // `size` scaled to fit `rect`, centred on it, whole pixels.
    static QRectF fit(QSizeF size, const QRectF& rect);
    // A canvas rectangle in bottom-left image coordinates, and back (the same mapping).
    static QRectF flipped(const QRectF& rect, double canvasHeight);

    // The canvas-size background: the style's fill, a transparent fill as opaque black.
    static QImage makeBackground(const BackgroundStyle& style, QSize canvas,
                                 const BackgroundPictures& pictures);
    // A transparent canvas-size image with a filled rounded rectangle.
    static QImage roundedRect(const QRectF& rect, double radius, QSize canvas, const QColor& color);
    // Fills a rounded rectangle: corner radius min(half the shorter side, radius).
    static void fillRoundedShape(QPainter& painter, const QRectF& rect, double radius,
                                 const QColor& color);
    // The image with every pixel's alpha multiplied by `opacity` (0.999 or more: unchanged).
    static QImage alpha(const QImage& image, double opacity);

    struct Cursor {
        std::optional<QImage> sprite;
        QPointF hotspot; // the pointer's tip, from the sprite's top-left corner
    };
    // The cursor sprite of a style at `size` (layout unit × cursor size).
    static Cursor makeCursor(StudioCursorStyle style, double size);
    // The click ring: a square of max(diameter, 16) whole pixels.
    static QImage makeRing(double diameter);

private:
    CameraFrameState baseState(CameraLayout layout) const;
    // `framed`: `out` already shows the shadow and bezel (the frame is at rest).
    void drawFrame(QImage& out, const AreaEffects::EffectedFrame& source, const Camera& zoom,
                   const CameraFrameState& state, double time, bool framed = false) const;
    void drawFramedVideo(QPainter& painter, const AreaEffects::EffectedFrame& source,
                         const QTransform& toDevice, const QRectF& deviceClip,
                         bool framed = false) const;
    // The shadow and bezel around the video and in its rounded corners.
    void drawAround(QPainter& painter, const QTransform& toDevice) const;
    double cornerInset() const;
    void drawRings(QPainter& painter, const Camera& zoom, double time, double opacity) const;
    void drawLoupe(QPainter& painter, const AreaEffects::EffectedFrame& source, const Camera& zoom,
                   double time) const;
    void drawCursor(QPainter& painter, const Camera& zoom, double time, double opacity) const;
    void drawCamera(QPainter& painter, const QImage& frame, const QImage& mask,
                    const CameraFrameState& state) const;
    void drawCaption(QPainter& painter, double time) const;

    StudioSettings settings_;
    QSize canvas_;
    QRectF videoRect_;
    double duration_;
    int fps_;
    QSizeF sourceSize_;
    double unit_ = 0;
    double radius_ = 0;
    double bezelThickness_ = 0;
    std::shared_ptr<const QImage> background_;
    std::shared_ptr<const StudioRendererCache::FrameImages> frame_;
    std::shared_ptr<const QImage> framedBackground_; // background_ with drawAround() at rest
    std::optional<QImage> cursorSprite_;
    QPointF cursorHotspot_;
    QImage ringSprite_;
    std::shared_ptr<const SmoothedPath> cursorPath_;
    std::shared_ptr<const SmoothedPath> focusPath_;
    QList<CursorTrack::Click> clicks_;
    QList<ZoomSegment> segments_;
    QList<ZoomSegment> loupes_;
    QList<EffectSpan> areaEffects_;
    QList<EffectSpan> cursorHides_;
    std::shared_ptr<const CursorVisibility> cursorVisibility_;
    QList<CaptionCue> captionCues_;
    QList<std::optional<QImage>> captionSprites_;
    bool hasCamera_;
    std::optional<VoiceActivity> voice_;
    std::array<CameraFrameState, 4> layoutStates_;
};
