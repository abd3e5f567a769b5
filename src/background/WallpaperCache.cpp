/*
 * Keeps one desktop picture behind a mutex and replaces it from a background read. A refresh finds
 * the display on the calling thread, reads the wallpaper in a task and stores the result back on
 * the application's thread.
 */
#include "background/WallpaperCache.h"

#include "core/Async.h"
#include "platform/capture/ScreenSource.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QScreen>

namespace {

// The capture back end's display behind a Qt screen: RandR outputs and Qt screens share
// their names.
std::optional<DisplayInfo> displayOf(ScreenSource* source, QScreen* screen) {
    if (!screen || !source)
        return std::nullopt;
    for (const DisplayInfo& display : source->displays())
        if (display.name == screen->name())
            return display;
    return std::nullopt;
}

} // namespace

WallpaperCache::WallpaperCache(ScreenSource* source)
    : source_(source) {}

// The copy is taken under the lock and shares its pixels with the stored image, so it stays valid
// when a later refresh replaces that one.
std::optional<QImage> WallpaperCache::picture() const {
    QMutexLocker lock(&picture_->mutex);
    return picture_->image.isNull() ? std::nullopt : std::optional<QImage>(picture_->image);
}

void WallpaperCache::setPicture(const QImage& picture) {
    if (picture.isNull())
        return;
    QMutexLocker lock(&picture_->mutex);
    picture_->image = picture;
}

QFuture<void> WallpaperCache::refresh(QScreen* screen) {
    // The task captures this local pointer instead of the cache, which may be destroyed while the
    // read is running.
    ScreenSource* source = source_;
    const std::optional<DisplayInfo> display = displayOf(source, screen);
    if (!display)
        return QtFuture::makeReadyFuture();
    // A failed read keeps the picture of an earlier refresh.
    return Async::run([source, area = display->geometry] { return source->wallpaper(area); })
        .then(QCoreApplication::instance(),
              [kept = std::weak_ptr<Picture>(picture_)](const std::optional<QImage>& found) {
                  const std::shared_ptr<Picture> picture = kept.lock();
                  if (!found || found->isNull() || !picture)
                      return;
                  QMutexLocker lock(&picture->mutex);
                  picture->image = *found;
              })
        .onFailed(QCoreApplication::instance(), [] {});
}
