#pragma once

#include "background/BackgroundCaches.h"
#include "core/Defaults.h"
#include "design/WindowKeeper.h"

#include <memory>

// What a document, an editor or a Studio model is handed in a test: defaults held in memory,
// background caches and a window keeper of its own, so that no test sees what another
// stored, loaded or opened. The wallpaper cache reads no screen: tests put its picture in
// themselves.
struct TestDocumentServices {
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    BackgroundCaches caches{nullptr};
    BackgroundImageCache& images = caches.images;
    WallpaperCache& wallpaper = caches.wallpaper;
    BackgroundPictures& pictures = caches.pictures;
    WindowKeeper windows;
};

// Caches for renderers a test or bench makes outside a fixture, which draw built-in fills
// only: one set for the binary, made on first use and kept to its end, as such renderers
// are kept in static caches of their own.
inline const BackgroundPictures& testPictures() {
    static const TestDocumentServices own;
    return own.pictures;
}
