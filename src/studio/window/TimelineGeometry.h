#pragma once

#include <QList>
#include <QRectF>

// Where everything of the Studio timeline lies, for one view width and recording length:
// the label column, the four lanes, the mapping between source seconds and x, the ruler's
// ticks. All positions are points from the view's top-left corner. Pure values, so the
// widget, its tests and its bench compute the same layout.
struct TimelineGeometry {
    // The label column; the time axis starts at its right edge.
    static constexpr double kGutter = 62;
    // The lanes end this far before the right edge.
    static constexpr double kTrailing = 14;
    static constexpr double kClipY = 28, kClipH = 24;
    static constexpr double kZoomY = 58, kZoomH = 30;
    static constexpr double kFxY = 94, kFxH = 24;
    static constexpr double kCamY = 124, kCamH = 24;
    // The view's height with and without a camera lane.
    static constexpr int kHeight = 150;
    static constexpr int kHeightWithCamera = 180;
    // The playhead starts here and reaches 10 points less far down than the last lane.
    static constexpr double kPlayheadTop = 22;
    // The ruler shows at most this many ticks: a file that claims an absurd length costs
    // no more than a very long recording.
    static constexpr int kMostTicks = 1000;

    double width = 0;    // the view's width
    double duration = 0; // seconds of the source recording, never negative or non-finite
    bool hasCamera = false;

    // `duration` as the axis takes it: a non-finite or negative length counts as 0.
    TimelineGeometry(double viewWidth, double duration, bool hasCamera);

    static int height(bool hasCamera) { return hasCamera ? kHeightWithCamera : kHeight; }

    // The lanes' width: at least 10 points, however narrow the view.
    double laneWidth() const;
    // Points per second of source time; a length of 0 counts as 0.01 s.
    double pxPerSec() const;
    // The x of a source time; times outside the recording lie outside the lanes.
    double x(double t) const;
    // The source time at an x, within 0…duration.
    double timeAt(double x) const;
    // The lower edge of the last lane shown.
    double bottom() const;
    // The playhead's rectangle at a source time.
    QRectF playhead(double t) const;

    // Seconds between ruler ticks for a recording of `duration` seconds.
    static double tickStep(double duration);
    // The tick times: every multiple of the step from 0 up to and including the length,
    // at most kMostTicks of them.
    static QList<double> ticks(double duration);
};
