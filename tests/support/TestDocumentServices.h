#pragma once

#include "background/BackgroundImageCache.h"
#include "background/BackgroundPictures.h"
#include "background/WallpaperCache.h"
#include "core/Defaults.h"

#include <memory>

// What a document, an editor or a Studio model is handed in a test: defaults held in memory
// and background caches of its own, so that no test sees what another stored or loaded.
struct TestDocumentServices {
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    BackgroundImageCache images;
    WallpaperCache wallpaper;
    BackgroundPictures pictures{images, wallpaper};
};
