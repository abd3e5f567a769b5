#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QtGlobal>

// Qt answers a window's MapNotify by exposing the whole window (paint and flush), and then
// flushes the whole backing store again for the server's Expose events of that same map.
// For a full-screen 4K overlay the second flush is one more 33 MB copy in the X server
// before it serves anything else. This filter drops, for the windows it watches, the
// Expose events that the map itself produced (those carrying the request sequence of the
// window's MapNotify). Later Expose events, such as a window moving off the overlay, and
// events sent by other clients pass as usual. Outside X11 it never sees an event.
// The application installs one on itself (QCoreApplication::installNativeEventFilter) and
// hands it to the overlay; it must outlive the windows it watches.
class MapExposeFilter : public QAbstractNativeEventFilter {
public:
    // Starts watching the native window `window`.
    void watch(quintptr window);
    // Before the native window is destroyed: its id may be reused.
    void forget(quintptr window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Watched windows, each with the sequence of its last MapNotify while that map's
    // Expose series is still to come.
    QHash<quint32, int> mapSequence_;
};
