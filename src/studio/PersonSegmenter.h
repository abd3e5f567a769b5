#pragma once

#include <QImage>

// Separates the person from the background of a camera picture, for a camera drawn without
// its background. No segmentation model ships with the system, so this one finds no person:
// mask() gives no mask and the camera shows as the whole bubble, as after a failed
// segmentation. A model that comes later takes its place behind the same call.
class PersonSegmenter {
public:
    virtual ~PersonSegmenter() = default;
    // The person's mask of `camera`, white on black, or a null image when there is none.
    // Thread-safe.
    virtual QImage mask(const QImage& camera) const {
        Q_UNUSED(camera);
        return {};
    }
};
