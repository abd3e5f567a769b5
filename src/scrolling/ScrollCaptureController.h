#pragma once

#include <QRectF>
#include <optional>

class QScreen;

// Scrolling capture: selects an area, scrolls it and stitches the frames.
// TODO(scrolling): the capture run replaces this stand-in, which only records the call.
class ScrollCaptureController {
public:
    static ScrollCaptureController& shared();

    // True while a scrolling capture runs.
    bool active = false;

    // Starts a scrolling capture of `region` (global coordinates) on `screen`; with no
    // region the user selects one first. Does nothing while active.
    void start(std::optional<QRectF> region, QScreen* screen);

private:
    ScrollCaptureController() = default;
};
