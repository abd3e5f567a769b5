#pragma once

#include <QFuture>
#include <QImage>
#include <QMutex>
#include <memory>
#include <optional>

class QScreen;
class ScreenSource;

// The desktop picture that wallpaper fills draw: one picture for the whole process, empty at
// launch, replaced by each refresh that finds one and never cleared. Whichever screen was
// refreshed last is the picture every wallpaper fill shows.
class WallpaperCache {
public:
    // Built once by the shell and handed to the views and renderers that draw fills.
    // Refreshes read the desktop picture through `source`, which outlives the cache; with
    // none (no display) a refresh finds nothing.
    explicit WallpaperCache(ScreenSource* source);

    // The picture of the latest successful refresh.
    std::optional<QImage> picture() const;
    void setPicture(const QImage& picture); // a null picture is ignored

    // Asks the capture back end for the desktop picture of `screen`'s display. The future
    // finishes on the GUI thread after the cache was updated (or left alone when nothing was
    // found); with no screen it finishes at once. Callers redraw afterwards. GUI thread.
    QFuture<void> refresh(QScreen* screen);

private:
    ScreenSource* source_;
    struct Picture {
        QMutex mutex;
        QImage image;
    };
    // Shared with running refreshes, which drop what they found once the cache is gone.
    std::shared_ptr<Picture> picture_ = std::make_shared<Picture>();
};
