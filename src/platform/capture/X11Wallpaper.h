#pragma once

#include <QImage>
#include <QRect>
#include <optional>

class X11Connection;
class X11ImageGrabber;

// The desktop picture behind a screen area: the root window's background pixmap as set by
// desktop and wallpaper tools (_XROOTPMAP_ID, ESETROOT_PMAP_ID), else the picture file
// the desktop is configured with, scaled to fill the area.
class X11Wallpaper {
public:
    X11Wallpaper(X11Connection* connection, X11ImageGrabber* grabber);
    std::optional<QImage> picture(const QRect& area);

    // Decodes `path` (size-capped) and scales it to fill `size`, centred. Public for tests.
    static std::optional<QImage> fillFromFile(const QString& path, const QSize& size);

private:
    std::optional<QImage> fromRootPixmap(const QRect& area);
    static QString configuredPictureFile();

    X11Connection* connection_;
    X11ImageGrabber* grabber_;
};
