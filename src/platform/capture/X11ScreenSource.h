#pragma once

#include "platform/capture/ScreenSource.h"
#include "platform/capture/X11ImageGrabber.h"

#include <QMutex>
#include <QObject>
#include <memory>
#include <optional>

class X11Connection;

// ScreenSource over xcb: monitors from RandR, pixels through X11ImageGrabber (MIT-SHM or
// GetImage), the pointer from XFixes, covered windows from Composite when a compositing
// manager redirects them. The list of monitors is kept between calls (a capture run asks
// for it every frame) and dropped whenever the toolkit reports a screen added, removed or
// moved, so it changes exactly when the application's own screens do.
class X11ScreenSource : public ScreenSource {
public:
    explicit X11ScreenSource(X11Connection* connection);
    // The same on a connection of its own, closed with the source.
    explicit X11ScreenSource(std::unique_ptr<X11Connection> connection);
    ~X11ScreenSource() override;

    QList<DisplayInfo> displays() override;
    QImage grabArea(const QRect& area, bool withCursor, const QList<quint64>& hidden) override;
    std::optional<QImage> grabWindow(quint64 window, bool withFrame, const QList<quint64>& hidden,
                                     WindowGrabFailure* failure) override;
    std::optional<QImage> wallpaper(const QRect& area) override;
    bool canReadScreen() override;

private:
    QList<DisplayInfo> queryDisplays();
    void watchScreens();
    void forgetDisplays();
    void drawCursor(QImage& image, const QPoint& origin);
    bool compositingManagerRunning();

    // A connection of the source's own, if any: closed last, after everything that still
    // speaks on it.
    std::unique_ptr<X11Connection> ownConnection_;
    X11Connection* connection_;
    X11ImageGrabber grabber_;
    bool xfixes_ = false;
    QMutex displaysMutex_;
    std::optional<QList<DisplayInfo>> displays_; // none until asked, or after a change
    // Receives the toolkit's screen signals on the GUI thread; none without an application,
    // and then every call asks the server.
    std::unique_ptr<QObject> screenWatch_;
};
