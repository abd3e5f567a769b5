#pragma once

#include <QList>
#include <QRectF>
#include <QString>

struct WindowRecord;

// A window of another application that the user can pick for a window capture.
struct WindowInfo {
    quint32 id = 0; // X window id; what CaptureService::captureWindow takes
    qint32 pid = 0; // owner process; 0 when the window does not say
    QString ownerName;
    QString title;
    QRectF frame; // points, global, top-left origin, window-manager frame included

    // The windows on screen, frontmost first, without ours, tiny or invisible ones.
    static QList<WindowInfo> onScreenWindows();
    // The same for a given number of pixels per point (`screenScale()`); safe on any thread.
    static QList<WindowInfo> onScreenWindows(double scale);
    // Pixels per point of the desktop; read on the GUI thread.
    static double screenScale();

    // The filter and conversion applied to the window system's records, in order; `ownPid`
    // is this process, `scale` pixels per point.
    static QList<WindowInfo> fromRecords(const QList<WindowRecord>& records, qint32 ownPid,
                                         double scale);
};
