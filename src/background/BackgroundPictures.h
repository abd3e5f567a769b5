#pragma once

class BackgroundImageCache;
class WallpaperCache;

// The pictures that background fills draw: the picture files stored styles name and the
// desktop picture. The shell builds both caches once; views and renderers are handed them.
struct BackgroundPictures {
    BackgroundImageCache& images;
    WallpaperCache& wallpaper;
};
