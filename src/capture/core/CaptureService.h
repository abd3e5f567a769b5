#pragma once

#include "capture/core/WindowInfo.h"
#include "core/DisplayID.h"
#include "core/ScreenImage.h"

#include <QFuture>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

struct DisplayInfo;
class ScreenSource;
class WindowList;

// The one place that takes still images of the screen, over the screen source and window
// list it is handed (the application builds one over its X connection; tests hand in
// their own). Captures are started on the GUI thread, grab on a worker and finish with a
// ScreenImage, or fail with a CaptureError (displayNotFound, windowNotFound,
// emptySelection) or a UserError from the display server. Without a source (no display)
// every capture fails with "The screen could not be read.".
//
// Our own top-level windows never appear in a display capture: the visible ones are taken
// off the screen for the grab, except those named by includedOwnWindowNumbers.
//
// The source must outlive the grabs that are still running; the service itself may go
// before them.
class CaptureService {
public:
    CaptureService(ScreenSource* source, WindowList* windows);

    // A display, or `rect` of it (points in the display's own coordinates, origin top-left),
    // at device pixels; the pointer drawn when `showsCursor`.
    QFuture<ScreenImage> captureDisplay(DisplayID displayID, std::optional<QRectF> rect,
                                        bool showsCursor) const;

    // One window alone (WindowInfo::id). Never shows the pointer. `includeShadow`: X11
    // windows cast no shadow of their own, so it includes the window manager's frame
    // instead.
    QFuture<ScreenImage> captureWindow(quint32 windowID, bool includeShadow) const;

    // The desktop picture behind a display: no value when the display or picture is missing.
    QFuture<std::optional<ScreenImage>> captureWallpaper(DisplayID displayID) const;

    // Whether there is a screen source at all (none without a display).
    bool hasScreenSource() const { return source_ != nullptr; }
    // The displays of the source; empty without one.
    QList<DisplayInfo> displays() const;

    // The windows on screen, frontmost first, without ours, tiny or invisible ones, at
    // `scale` pixels per point (WindowInfo::screenScale()); safe on any thread.
    QList<WindowInfo> onScreenWindows(double scale) const;
    // The same at the desktop's scale; on the GUI thread.
    QList<WindowInfo> onScreenWindows() const;

    // Our own windows that may appear in display captures (e.g. the desktop-icon covers).
    // Read on every display capture, on the GUI thread.
    using WindowNumbers = std::function<QList<quint32>()>;
    void setIncludedOwnWindowNumbers(WindowNumbers numbers);
    QList<quint32> includedOwnWindowNumbers() const;

    // Whether the screen can be read (on X11: a grab of the root window works).
    bool hasScreenAccess() const;

    // Identity of the running code: SHA-256 (hex) of the executable, empty when unreadable.
    static QString codeIdentity();

    // The device-pixel area of `rect` (points, display coordinates) on `display`, clipped to
    // it; sizes rounded to whole pixels with halves away from zero. Throws emptySelection.
    static QRect deviceArea(const std::optional<QRectF>& rect, const QRect& display, double scale);

    // Pixels per point of a display: the scale of the matching screen, else 1.
    static double scaleOf(const DisplayInfo& display);

private:
    ScreenSource* source_;
    WindowList* windows_;
    WindowNumbers included_;
};
