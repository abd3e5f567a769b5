#pragma once

#include "background/BackgroundImageCache.h"
#include "background/BackgroundPictures.h"
#include "background/WallpaperCache.h"

// The two caches background fills draw from, owned together, and the view of them that
// documents, views and renderers are handed. The shell makes the application's one;
// command-line modes and tests make their own.
struct BackgroundCaches {
    // The wallpaper is read through `wallpaperSource` (none: no desktop picture is read).
    explicit BackgroundCaches(ScreenSource* wallpaperSource)
        : wallpaper(wallpaperSource) {}
    BackgroundCaches(const BackgroundCaches&) = delete;
    BackgroundCaches& operator=(const BackgroundCaches&) = delete;

    BackgroundImageCache images;
    WallpaperCache wallpaper;
    BackgroundPictures pictures{images, wallpaper};
};
