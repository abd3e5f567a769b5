#include "background/WallpaperCache.h"

#include "capture/CaptureService.h"
#include "platform/capture/ScreenSource.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QScreen>

namespace {

// The capture back end's display behind a Qt screen: RandR outputs and Qt screens share
// their names.
std::optional<quint32> displayID(QScreen* screen) {
    ScreenSource* source = ScreenSource::shared();
    if (!screen || !source)
        return std::nullopt;
    for (const DisplayInfo& display : source->displays())
        if (display.name == screen->name())
            return display.id;
    return std::nullopt;
}

} // namespace

WallpaperCache& WallpaperCache::shared() {
    static WallpaperCache cache;
    return cache;
}

std::optional<QImage> WallpaperCache::picture() const {
    QMutexLocker lock(&mutex_);
    return picture_.isNull() ? std::nullopt : std::optional<QImage>(picture_);
}

void WallpaperCache::setPicture(const QImage& picture) {
    if (picture.isNull())
        return;
    QMutexLocker lock(&mutex_);
    picture_ = picture;
}

QFuture<void> WallpaperCache::refresh(QScreen* screen) {
    const auto id = displayID(screen);
    if (!id)
        return QtFuture::makeReadyFuture();
    // A failed capture keeps the picture of an earlier refresh.
    return CaptureService::captureWallpaper(*id)
        .then(QCoreApplication::instance(),
              [this](const std::optional<ScreenImage>& found) {
                  if (found)
                      setPicture(found->image);
              })
        .onFailed(QCoreApplication::instance(), [] {});
}
