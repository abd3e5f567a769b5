#pragma once

#include "capture/core/CaptureService.h"
#include "capture/selection/SelectionOverlayController.h"

#include <memory>

class MapExposeFilter;
class ScreenSource;
class SyntheticInput;
class WindowList;
class X11Connection;

// The display server as the application reaches it: one connection to $DISPLAY, the screen
// source and the window list over it, the capture service over those two, and the filter
// that spares the selection overlay's windows a second full flush on mapping (installed on
// the application when there is one). Without an X server there is no connection, source or
// list: captures fail with "The screen could not be read." and no synthetic input is offered.
// The application makes one for its whole run; tests, drivers and benches make their own on
// the display they started.
class DisplayServices {
public:
    DisplayServices();
    ~DisplayServices();
    DisplayServices(const DisplayServices&) = delete;
    DisplayServices& operator=(const DisplayServices&) = delete;

    X11Connection* connection() const { return connection_.get(); }
    ScreenSource* screenSource() const { return source_.get(); }
    WindowList* windowList() const { return windows_.get(); }
    CaptureService& capture() { return capture_; }
    MapExposeFilter& exposeFilter() { return *exposeFilter_; }
    // The selection overlay's stills, windows and display ids, from these services.
    SelectionOverlayController::Sources overlaySources();

private:
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<ScreenSource> source_;
    std::unique_ptr<WindowList> windows_;
    CaptureService capture_;
    std::unique_ptr<MapExposeFilter> exposeFilter_;
};
