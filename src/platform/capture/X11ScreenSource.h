#pragma once

#include "platform/capture/ScreenSource.h"
#include "platform/capture/X11ImageGrabber.h"

#include <memory>

class X11Connection;

// ScreenSource over xcb: monitors from RandR, pixels through X11ImageGrabber (MIT-SHM or
// GetImage), the pointer from XFixes, covered windows from Composite when a compositing
// manager redirects them.
class X11ScreenSource : public ScreenSource {
public:
    explicit X11ScreenSource(X11Connection* connection);

    QList<DisplayInfo> displays() override;
    QImage grabArea(const QRect& area, bool withCursor, const QList<quint64>& hidden) override;
    std::optional<QImage> grabWindow(quint64 window, bool withFrame, const QList<quint64>& hidden,
                                     WindowGrabFailure* failure) override;
    std::optional<QImage> wallpaper(const QRect& area) override;
    bool canReadScreen() override;

private:
    void drawCursor(QImage& image, const QPoint& origin);
    bool compositingManagerRunning();

    X11Connection* connection_;
    X11ImageGrabber grabber_;
    bool xfixes_ = false;
};
