#pragma once

#include "core/DisplayID.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class X11Connection;

// One monitor of the desktop: its id (ScreenGeometry::displayID of its output name, so the
// same across launches), output name and rectangle in device pixels of the virtual screen.
struct DisplayInfo {
    DisplayID id;
    QString name;
    QRect geometry;
};

// A window of another client as the back end sees it: whether it still exists on screen.
enum class WindowGrabFailure { gone, failed };

// Still images of the screen in device pixels. One implementation talks to the display
// server; tests may hand the capture service another.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // The back end over the application's connection to the X server (which must outlive it).
    static std::unique_ptr<ScreenSource> create(X11Connection& connection);
    // The back end on a connection of its own to $DISPLAY, or nullptr without a display.
    static std::unique_ptr<ScreenSource> open();

    virtual QList<DisplayInfo> displays() = 0;

    // The device-pixel rectangle `area` of the virtual screen, optionally with the pointer
    // drawn. `hidden` windows (our own) are taken off the screen for the grab and put back
    // afterwards. Empty image on failure.
    virtual QImage grabArea(const QRect& area, bool withCursor, const QList<quint64>& hidden) = 0;

    // One window alone: its own contents when the server keeps them off screen, else its
    // visible area. `withFrame` includes the window manager's decoration. No value and
    // `gone` set when the window is no longer on screen.
    virtual std::optional<QImage> grabWindow(quint64 window, bool withFrame,
                                             const QList<quint64>& hidden,
                                             WindowGrabFailure* failure) = 0;

    // The desktop picture behind `area` (device pixels), or nothing when none can be read.
    virtual std::optional<QImage> wallpaper(const QRect& area) = 0;

    // Whether reading the screen works at all (the display server allows a root grab).
    virtual bool canReadScreen() = 0;
};
