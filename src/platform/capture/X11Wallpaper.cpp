/*
 * Finds the desktop picture by trying cheap sources first. A pixmap named by a root window
 * property is read through the grabber if it covers the area; otherwise the picture file named in
 * the GNOME settings is decoded, scaled and cropped to the area's size. A source that fails yields
 * an empty result and the search moves on, so having no picture is an ordinary outcome.
 */
#include "platform/capture/X11Wallpaper.h"

#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ImageGrabber.h"

#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Pictures larger than this are not decoded (a hostile file could ask for gigabytes).
constexpr qint64 maxPicturePixels = 16384LL * 16384LL;
} // namespace

X11Wallpaper::X11Wallpaper(X11Connection* connection, X11ImageGrabber* grabber)
    : connection_(connection)
    , grabber_(grabber) {}

std::optional<QImage> X11Wallpaper::picture(const QRect& area) {
    if (auto image = fromRootPixmap(area))
        return image;
    const QString file = configuredPictureFile();
    if (file.isEmpty())
        return std::nullopt;
    return fillFromFile(file, area.size());
}

std::optional<QImage> X11Wallpaper::fromRootPixmap(const QRect& area) {
    xcb_connection_t* c = connection_->get();
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const std::vector<uint32_t> ids =
            connection_->cardinals(connection_->root(), name, XCB_ATOM_PIXMAP);
        if (ids.empty() || ids.front() == XCB_NONE)
            continue;
        // Also tells whether the pixmap still exists: the property can outlive it, and then no
        // reply comes.
        auto geometry =
            xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, ids.front()), nullptr));
        // A pixmap that does not span the area is a tile or stale: not the picture shown.
        if (!geometry || !QRect(0, 0, geometry->width, geometry->height).contains(area))
            continue;
        QImage image = grabber_->grab(ids.front(), area, geometry->depth);
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

QString X11Wallpaper::configuredPictureFile() {
    // GNOME-family desktops keep the picture in their settings store.
    const QString gsettings = QStandardPaths::findExecutable("gsettings");
    if (gsettings.isEmpty())
        return {};
    QProcess process;
    process.start(gsettings, {"get", "org.gnome.desktop.background", "picture-uri"});
    // Blocks the caller for two seconds at most for the tool to finish.
    if (!process.waitForFinished(2000) || process.exitCode() != 0) {
        process.kill();
        return {};
    }
    QString value = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // The tool prints strings in single quotes, which would spoil the URL.
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    const QUrl url(value);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::optional<QImage> X11Wallpaper::fillFromFile(const QString& path, const QSize& size) {
    QImageReader reader(path);
    const QSize fileSize = reader.size();
    // The size is checked before anything is decoded. A format that cannot tell its size is
    // refused, and the product is taken in 64 bits so that it cannot overflow.
    if (size.isEmpty() || !fileSize.isValid() ||
        qint64(fileSize.width()) * fileSize.height() > maxPicturePixels)
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Expanding covers the whole target and leaves an overhang in one direction. A 4000x3000
    // picture for 1920x1080 becomes 1920x1440, and the copy below drops 180 rows at the top and
    // 180 at the bottom.
    const QImage scaled =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}
