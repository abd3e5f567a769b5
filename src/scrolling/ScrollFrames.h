#pragma once

#include "util/ScrollStitcher.h"

#include <QImage>
#include <memory>

// What a scrolling capture needs of its stitcher; tests hand in a scripted one.
class ScrollFrames {
public:
    virtual ~ScrollFrames() = default;
    virtual ScrollStitcher::AddResult add(const QImage& frame) = 0;
    virtual QImage makeImage() const = 0;
    virtual QImage makePreview(int maxSide) const = 0;
    // Rows of the page so far (body and footer).
    virtual qint64 rows() const = 0;

    // A real stitcher over `first` (scrollbar margin 40 pixels, 40,000 rows); none when the
    // frame cannot be read.
    static std::unique_ptr<ScrollFrames> stitcher(const QImage& first, bool horizontal);
};
