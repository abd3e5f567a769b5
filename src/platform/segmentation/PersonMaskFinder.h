#pragma once

#include <QImage>
#include <memory>

// Finds the person in a camera picture: a head-and-shoulders view of someone in front of a
// room. Blocking: call it from a worker thread. Safe to call from several threads at once
// (calls are served one at a time).
class PersonMaskFinder {
public:
    virtual ~PersonMaskFinder() = default;

    // The person's mask, 8-bit grey, white where the person is and black around, at a size of
    // the finder's own (smaller than a camera picture; stretch it over the picture). A null
    // image when no person is found or the picture cannot be read.
    virtual QImage mask(const QImage& picture) = 0;

    // The finder of this system.
    static std::unique_ptr<PersonMaskFinder> create();
};
