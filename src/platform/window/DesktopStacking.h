#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>

class QWidget;

// Keeps shown windows of ours (the desktop-icon covers) stacked above every desktop window
// (_NET_WM_WINDOW_TYPE_DESKTOP) and below every other window. Under a window manager it reads
// the order from the root's _NET_CLIENT_LIST_STACKING, asks for a restack
// (_NET_RESTACK_WINDOW, as a pager does) while a kept window is out of place, and looks again
// each time the list changes: once the manager has placed a kept window, and whenever a
// desktop window is mapped or raised later. Without a window manager it restacks the windows
// itself when they are handed in. Outside X11 every window is in place at once. GUI thread.
class DesktopStacking : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DesktopStacking(QObject* parent = nullptr);
    ~DesktopStacking() override;

    // Keeps `windows` (shown) in place from now on, instead of the earlier ones; none: stops.
    void keep(const QList<QWidget*>& windows);
    // Whether every kept window lay above every desktop window and below every other window
    // when the order was last read.
    bool inPlace() const { return inPlace_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // The kept windows came into place: after keep(), or after something moved them.
    void placed();

private:
    void check();
    void watchRoot(bool on);

    QList<QPointer<QWidget>> windows_;
    bool inPlace_ = true;
    bool checkQueued_ = false;
    bool watching_ = false;
    uint32_t root_ = 0;
    uint32_t stackingAtom_ = 0;
};
