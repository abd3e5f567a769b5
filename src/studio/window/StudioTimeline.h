#pragma once

#include "studio/model/CameraOptions.h"
#include "studio/model/CaptionCue.h"
#include "studio/window/TimelineBlock.h"
#include "studio/window/TimelineGeometry.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QUuid>
#include <QWidget>
#include <optional>

class StudioModel;

// The Studio's timeline, under the player and the transport: the whole recording on one
// axis of source time with a ruler, the clip, zoom, effects and (with a camera) camera
// lanes holding one block per span, the recorded clicks and the caption cues under the
// lanes, shades over the trimmed-away ends with their two handles, and the playhead.
//
// A press on empty timeline moves the playhead there and clears the selection, and so does
// every further step of that drag. A trim handle dragged by a point or more changes the
// trim and takes the playhead with it. A block is selected by a click; its body dragged by
// two points moves its span, either 9-point edge strip dragged by one point resizes it.
// Presses go, in this order, to the trim handles, the edge strips, the block bodies, and
// the empty timeline. Every step writes the project through the model at once; the model
// debounces the save and the rebuild.
//
// A playhead move repaints only the strips of the old and the new playhead; an edit
// repaints the lanes. GUI thread.
class StudioTimeline : public QWidget {
public:
    // The span being moved or resized, with its range when the drag began.
    struct DragOrigin {
        QUuid id;
        double start = 0;
        double end = 0;
    };

    // The drag distances, in points, after which a press turns into a drag.
    static constexpr double kTrimThreshold = 1;
    static constexpr double kEdgeThreshold = 1;
    static constexpr double kMoveThreshold = 2;
    // The width of a block's edge strips and the narrowest block drawn.
    static constexpr double kEdgeWidth = 9;
    static constexpr double kNarrowestBlock = 8;
    // A block at most this wide shows no title.
    static constexpr double kTitleWidth = 44;

    explicit StudioTimeline(StudioModel& model, QWidget* parent = nullptr);

    // The layout at the view's current width.
    TimelineGeometry axis() const;
    // The blocks as drawn now, back to front.
    const QList<TimelineBlock>& blocks() const { return blocks_; }
    // Where a block lies, and the hit areas of the trim handles.
    QRectF blockRect(const TimelineBlock& block) const;
    QRectF trimHandle(bool leading) const;
    // The area a playhead at `t` covers, with a point of slack for smoothing.
    QRect playheadStrip(double t) const;
    // Whether a drawn block shows its title.
    static bool showsTitle(double width) { return width > kTitleWidth; }

    const std::optional<DragOrigin>& dragOrigin() const { return dragOrigin_; }
    std::optional<double> trimOrigin() const { return trimOrigin_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Target { none, scrub, trimStart, trimEnd, leadingEdge, trailingEdge, body };
    struct Hit {
        Target target = Target::none;
        TimelineBlock block;
    };

    // What the lanes draw of the project besides the blocks: a change elsewhere (the look,
    // the export settings) repaints nothing.
    struct LaneInputs {
        double trimStart = 0;
        std::optional<double> trimEnd;
        CameraLayout cameraLayout = CameraLayout::overlay;
        bool burnCaptions = false;
        QList<CaptionCue> captions;
        friend bool operator==(const LaneInputs&, const LaneInputs&) = default;
    };
    LaneInputs laneInputs() const;
    void projectChanged();

    Hit hitTest(QPointF point) const;
    void refreshBlocks();
    void playheadMoved();
    void repaintLanes();
    void logPlacement();

    void scrubTo(double x);
    void trimStep(bool leading, double dx);
    void spanStep(double dx);
    // The block's span as the project holds it now; the pressed block when it is gone.
    TimelineBlock current(const TimelineBlock& pressed) const;
    std::pair<double, double> bounds(const TimelineBlock& block) const;
    void select(const TimelineBlock& block);
    void writeSpan(const TimelineBlock& block, double start, double end);

    void paintRuler(QPainter& p, const TimelineGeometry& g, const QRect& dirty) const;
    void paintLanes(QPainter& p, const TimelineGeometry& g) const;
    void paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& rect) const;
    void paintMarkers(QPainter& p, const TimelineGeometry& g, const QRect& dirty) const;
    void paintTrim(QPainter& p, const TimelineGeometry& g) const;

    StudioModel& model_;
    QList<TimelineBlock> blocks_;
    LaneInputs drawnInputs_;
    std::optional<DragOrigin> dragOrigin_;
    std::optional<double> trimOrigin_;
    // The press being handled: what it hit, where, and whether it became a drag.
    Hit pressed_;
    QPointF pressAt_;
    bool dragging_ = false;
    // Where the playhead was last drawn.
    double shownPlayhead_ = 0;
    // A click dot, drawn once per device pixel ratio.
    mutable QPixmap dot_;
};
