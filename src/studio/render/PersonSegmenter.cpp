/*
 * Runs the finder under a lock that also guards the remembered mask and the miss count.
 */
#include "studio/render/PersonSegmenter.h"

#include "platform/segmentation/PersonMaskFinder.h"

PersonSegmenter::PersonSegmenter(std::shared_ptr<PersonMaskFinder> finder)
    : finder_(std::move(finder)) {}

PersonSegmenter::~PersonSegmenter() = default;

QImage PersonSegmenter::mask(const QImage& camera) const {
    std::lock_guard lock(lock_);
    QImage found = finder_ && !camera.isNull() ? finder_->mask(camera) : QImage();
    if (!found.isNull()) {
        last_ = found;
        misses_ = 0;
        return found;
    }
    // Misses 1 to 8 return the held mask; the ninth drops it, and later ones stay empty until a
    // mask is found.
    if (last_.isNull() || ++misses_ > kHeldFrames) {
        last_ = QImage();
        return {};
    }
    return last_;
}
