#pragma once

#include <QRectF>

// Where the recording and the camera sit on the output canvas for one camera layout or one
// moment between layouts, in canvas pixels (origin top-left). Not stored.
struct CameraFrameState {
    QRectF screen;
    double screenAlpha = 1;
    QRectF camera;
    double cameraRadius = 0;
    double cameraAlpha = 1;
    // How strongly the speaker's silence dims the camera, 0 to 1.
    double bubbleWeight = 0;

    friend bool operator==(const CameraFrameState&, const CameraFrameState&) = default;

    // The state `t` of the way from this one to `other`, every field linearly; rectangles
    // through their normalised form. `t` is not clamped, so values outside 0…1 extrapolate.
    CameraFrameState blended(const CameraFrameState& other, double t) const;
};
