/*
 * Looks up costly render inputs by key and makes the missing ones. The public methods pack their
 * arguments into a key and pass it, with a maker, to one shared search, which keeps a short list
 * per kind, latest used first. One mutex guards the lists but is free while a maker runs. Results
 * are shared and const, so one dropped from a list lives on while a caller holds it.
 */
#include "studio/render/StudioRendererCache.h"

#include "studio/model/CursorVisibility.h"
#include "studio/model/SmoothedPath.h"

namespace {
// Two of a kind: the renderer in use and the one being made. Sprites: a project's cues.
constexpr size_t kKeep = 2;
constexpr size_t kKeepSprites = 400;
} // namespace

// A hit costs a linear scan under the lock. If make() throws, nothing is stored and the next call
// tries again.
template <typename Key, typename Value, typename Make>
std::shared_ptr<const Value> StudioRendererCache::find(Slots<Key, Value>& slots, const Key& key,
                                                       size_t keep, const Make& make) {
    {
        const std::lock_guard lock(mutex_);
        for (auto it = slots.entries.begin(); it != slots.entries.end(); ++it)
            if (it->first == key) {
                // Copied before the erase, which destroys the entry and invalidates `it`; the
                // return below keeps the loop from stepping it.
                auto value = it->second;
                // The latest used goes to the front, so the oldest leaves first.
                slots.entries.erase(it);
                slots.entries.emplace_front(key, value);
                return value;
            }
    }
    // Made outside the lock: two threads may make the same value once each, never wait.
    auto value = std::make_shared<const Value>(make());
    const std::lock_guard lock(mutex_);
    // When two threads made the same key, both entries go in; later scans stop at the front one.
    slots.entries.emplace_front(key, value);
    // With keep 2 and entries B, A, adding C gives C, B, A and drops A.
    while (slots.entries.size() > keep)
        slots.entries.pop_back();
    return value;
}

// The doubles are compared exactly, so the slightest change in sigma makes a new path.
std::shared_ptr<const SmoothedPath>
StudioRendererCache::path(const std::shared_ptr<const CursorTrack>& track, double duration,
                          double sigma, double rate) {
    // The pointer path and the focus path of two renderers.
    return find(paths_, PathKey{track, duration, sigma, rate}, 2 * kKeep,
                [&] { return SmoothedPath(track.get(), duration, sigma, rate); });
}

std::shared_ptr<const CursorVisibility>
StudioRendererCache::visibility(const std::shared_ptr<const CursorTrack>& track, double duration,
                                bool hide, double delay) {
    return find(visibilities_, VisibilityKey{track, duration, hide, delay}, kKeep,
                [&] { return CursorVisibility(track.get(), duration, hide, delay); });
}

// `make` must depend on nothing but fill and canvas, or a hit returns a stale image.
std::shared_ptr<const QImage> StudioRendererCache::background(const BackgroundStyle::Fill& fill,
                                                              QSize canvas,
                                                              const std::function<QImage()>& make) {
    return find(backgrounds_, BackgroundKey{fill, canvas}, kKeep, make);
}

// The three images share one entry: a change of shadow alone makes mask and bezel again too.
std::shared_ptr<const StudioRendererCache::FrameImages>
StudioRendererCache::frame(const FrameKey& key, const std::function<FrameImages()>& make) {
    return find(frames_, key, kKeep, make);
}

// As `make` runs unlocked, it may call background() or frame() without deadlock.
std::shared_ptr<const QImage> StudioRendererCache::framed(const BackgroundStyle::Fill& fill,
                                                          const FrameKey& key,
                                                          const std::function<QImage()>& make) {
    return find(framed_, FramedKey{fill, key}, kKeep, make);
}

// An empty optional is stored like an image, so a text without a sprite is not tried again while
// its entry stays. The returned pointer itself is never null.
std::shared_ptr<const std::optional<QImage>>
StudioRendererCache::sprite(const QString& text, CaptionStyle style, CaptionSize size,
                            double maxWidth, double unit,
                            const std::function<std::optional<QImage>()>& make) {
    return find(sprites_, SpriteKey{text, style, size, maxWidth, unit}, kKeepSprites, make);
}
