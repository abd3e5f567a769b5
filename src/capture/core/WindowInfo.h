#pragma once

#include <QList>
#include <QRectF>
#include <QString>

struct WindowRecord;

// A window of another application that the user can pick for a window capture.
struct WindowInfo {
    quint32 id = 0; // X window id; what a window capture takes
    qint32 pid = 0; // owner process; 0 when the window does not say
    QString ownerName;
    QString title;
    QRectF frame; // points, global, top-left origin, window-manager frame included

    // Pixels per point of the desktop; read on the GUI thread.
    static double screenScale();

    // The windows to offer among the window system's records (frontmost first), without
    // ours (`ownPid`), tiny or invisible ones, at `scale` pixels per point.
    static QList<WindowInfo> fromRecords(const QList<WindowRecord>& records, qint32 ownPid,
                                         double scale);
};
