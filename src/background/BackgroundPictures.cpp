/*
 * Bundles references to the two shared caches; the struct owns neither.
 */
#include "background/BackgroundPictures.h"

#include "background/BackgroundImageCache.h"
#include "background/WallpaperCache.h"

BackgroundPictures BackgroundPictures::shared() {
    return {BackgroundImageCache::shared(), WallpaperCache::shared()};
}
