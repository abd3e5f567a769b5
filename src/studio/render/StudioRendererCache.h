#pragma once

#include "background/BackgroundStyle.h"
#include "studio/model/CaptionOptions.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

struct CursorTrack;
class CursorVisibility;
class SmoothedPath;

// What renderer set-up costs most, kept for the next renderer of the same window: a slider
// on an unrelated field then builds its renderer from these. Entries are keyed by every
// input they are made from; a few of each kind are kept. Thread-safe: renderers are set up
// on worker threads.
class StudioRendererCache {
public:
    // The images around the video: mask, shadow and bezel (null when there is none).
    struct FrameImages {
        QImage mask;
        QImage shadow;
        QImage bezel;
    };
    struct FrameKey {
        QSize canvas;
        QRectF videoRect;
        double radius = 0;
        double bezel = 0;
        double unit = 0;
        double shadow = 0;
        bool deviceFrame = false;
        bool operator==(const FrameKey&) const = default;
    };

    std::shared_ptr<const SmoothedPath> path(const std::shared_ptr<const CursorTrack>& track,
                                             double duration, double sigma, double rate);
    std::shared_ptr<const CursorVisibility>
    visibility(const std::shared_ptr<const CursorTrack>& track, double duration, bool hide,
               double delay);
    std::shared_ptr<const QImage> background(const BackgroundStyle::Fill& fill, QSize canvas,
                                             const std::function<QImage()>& make);
    std::shared_ptr<const FrameImages> frame(const FrameKey& key,
                                             const std::function<FrameImages()>& make);
    // The background with the shadow and bezel drawn around the video where it rests: what
    // every frame without zoom, layout change or fade starts from, made once per look.
    std::shared_ptr<const QImage> framed(const BackgroundStyle::Fill& fill, const FrameKey& key,
                                         const std::function<QImage()>& make);
    std::shared_ptr<const std::optional<QImage>>
    sprite(const QString& text, CaptionStyle style, CaptionSize size, double maxWidth, double unit,
           const std::function<std::optional<QImage>()>& make);

private:
    template <typename Key, typename Value> struct Slots {
        std::deque<std::pair<Key, std::shared_ptr<const Value>>> entries;
    };
    template <typename Key, typename Value, typename Make>
    std::shared_ptr<const Value> find(Slots<Key, Value>& slots, const Key& key, size_t keep,
                                      const Make& make);

    // Keys hold their track, so an address is never taken for another track's.
    struct PathKey {
        std::shared_ptr<const CursorTrack> track;
        double duration, sigma, rate;
        bool operator==(const PathKey&) const = default;
    };
    struct VisibilityKey {
        std::shared_ptr<const CursorTrack> track;
        double duration;
        bool hide;
        double delay;
        bool operator==(const VisibilityKey&) const = default;
    };
    struct BackgroundKey {
        BackgroundStyle::Fill fill;
        QSize canvas;
        bool operator==(const BackgroundKey&) const = default;
    };
    struct FramedKey {
        BackgroundStyle::Fill fill;
        FrameKey frame;
        bool operator==(const FramedKey&) const = default;
    };
    struct SpriteKey {
        QString text;
        CaptionStyle style;
        CaptionSize size;
        double maxWidth, unit;
        bool operator==(const SpriteKey&) const = default;
    };

    std::mutex mutex_;
    Slots<PathKey, SmoothedPath> paths_;
    Slots<VisibilityKey, CursorVisibility> visibilities_;
    Slots<BackgroundKey, QImage> backgrounds_;
    Slots<FrameKey, FrameImages> frames_;
    Slots<FramedKey, QImage> framed_;
    Slots<SpriteKey, std::optional<QImage>> sprites_;
};
