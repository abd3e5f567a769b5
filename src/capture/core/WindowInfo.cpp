#include "capture/core/WindowInfo.h"

#include "platform/capture/WindowList.h"

#include <QGuiApplication>

namespace {
// Windows this small are decorations, handles or docked icons, not something to capture.
constexpr double minimumSide = 40;
// Windows nearly fully transparent are not what the user sees.
constexpr double minimumAlpha = 0.05;
} // namespace

double WindowInfo::screenScale() {
    return QGuiApplication::platformName() == QLatin1String("xcb") ? qApp->devicePixelRatio() : 1.0;
}

QList<WindowInfo> WindowInfo::fromRecords(const QList<WindowRecord>& records, qint32 ownPid,
                                          double scale) {
    QList<WindowInfo> result;
    for (const WindowRecord& record : records) {
        if (!record.ordinaryLayer || record.id == 0 || record.id > 0xffffffffu)
            continue;
        // A window without _NET_WM_PID is still listed (many X clients never set it);
        // ours always carry our pid.
        if (record.pid && *record.pid == ownPid)
            continue;
        if (!record.frame)
            continue;
        const QRectF frame(record.frame->x() / scale, record.frame->y() / scale,
                           record.frame->width() / scale, record.frame->height() / scale);
        if (frame.width() <= minimumSide || frame.height() <= minimumSide)
            continue;
        if (record.alpha && *record.alpha < minimumAlpha)
            continue;
        result.append(
            {quint32(record.id), record.pid.value_or(0), record.ownerName, record.title, frame});
    }
    return result;
}
