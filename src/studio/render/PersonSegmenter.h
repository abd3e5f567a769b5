#pragma once

#include <QImage>
#include <memory>
#include <mutex>

class PersonMaskFinder;

// Separates the person from the background of a camera picture, for a camera drawn without
// its background. Requests are served one at a time. A picture in which nobody is found keeps
// the last mask for a few frames (a hand before the face or a turned head should not flash the
// whole bubble), then gives no mask: the camera shows as the whole bubble, as after a failed
// segmentation.
class PersonSegmenter {
public:
    explicit PersonSegmenter(std::shared_ptr<PersonMaskFinder> finder);
    ~PersonSegmenter();

    // The person's mask of `camera`, white on black at a size of its own (the renderer
    // stretches it over the picture), or a null image when there is none. Thread-safe.
    QImage mask(const QImage& camera) const;

    // How many pictures in a row without a person keep the last mask.
    static constexpr int kHeldFrames = 8;

private:
    const std::shared_ptr<PersonMaskFinder> finder_;
    mutable std::mutex lock_;
    mutable QImage last_;
    mutable int misses_ = 0;
};
