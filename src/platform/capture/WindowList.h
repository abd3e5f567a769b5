#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class X11Connection;

// One top-level window on screen as the window system describes it. Fields the window
// system does not give stay empty; the capture code decides what to list.
struct WindowRecord {
    quint64 id = 0;            // the client window (what a window capture names)
    bool ordinaryLayer = true; // false for docks, desktops and unmanaged pop-ups
    std::optional<qint32> pid; // _NET_WM_PID
    QString ownerName;         // class part of WM_CLASS
    QString title;
    std::optional<QRect> frame;  // device pixels, window-manager frame included
    std::optional<double> alpha; // _NET_WM_WINDOW_OPACITY as 0…1
};

// The windows on screen, frontmost first.
class WindowList {
public:
    virtual ~WindowList() = default;
    // The back end over the application's connection to the X server (which must outlive it).
    static std::unique_ptr<WindowList> create(X11Connection& connection);
    virtual QList<WindowRecord> windows() = 0;
};
