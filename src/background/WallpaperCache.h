#pragma once

#include <QFuture>
#include <QImage>
#include <QMutex>
#include <optional>

class QScreen;

// The desktop picture that wallpaper fills draw: one picture for the whole process, empty at
// launch, replaced by each refresh that finds one and never cleared. Whichever screen was
// refreshed last is the picture every wallpaper fill shows.
class WallpaperCache {
public:
    static WallpaperCache& shared();

    // The picture of the latest successful refresh.
    std::optional<QImage> picture() const;
    void setPicture(const QImage& picture); // a null picture is ignored

    // Asks the capture back end for the desktop picture of `screen`'s display. The future
    // finishes on the GUI thread after the cache was updated (or left alone when nothing was
    // found); with no screen it finishes at once. Callers redraw afterwards. GUI thread.
    QFuture<void> refresh(QScreen* screen);

private:
    WallpaperCache() = default;
    mutable QMutex mutex_;
    QImage picture_;
};
