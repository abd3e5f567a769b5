/*
 * Finds screens by position or by display id, working from Qt's current screen list on each call,
 * so no cached state can go stale when screens change.
 */
#include "core/ScreenGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace ScreenGeometry {

// Half-open edges give a shared border to one screen: with frames 0 to 1920 and 1920 to 3840, x =
// 1920 matches the second.
std::optional<qsizetype> indexContaining(const QList<QRectF>& frames, QPointF point) {
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QRectF& f = frames[i];
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() &&
            point.y() < f.bottom())
            return i;
    }
    return std::nullopt;
}

QScreen* screenWithMouse() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRectF> frames;
    for (const QScreen* s : screens)
        frames << QRectF(s->geometry());
    // The frames were added in the order of the screens, so the index fits both lists.
    const auto index = indexContaining(frames, QCursor::pos());
    return index ? screens[*index] : nullptr;
}

DisplayID displayID(const QString& outputName) {
    quint32 hash = 2166136261u;
    for (const char c : outputName.toUtf8()) {
        hash ^= static_cast<quint8>(c);
        hash *= 16777619u;
    }
    return DisplayID(hash);
}

DisplayID displayID(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return DisplayID();
    return displayID(screen->name());
}

QScreen* screen(DisplayID id) {
    for (QScreen* s : QGuiApplication::screens())
        if (displayID(s) == id)
            return s;
    return nullptr;
}

} // namespace ScreenGeometry
