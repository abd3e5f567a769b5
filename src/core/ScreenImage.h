#pragma once

#include <QImage>
#include <QSizeF>

// A captured or loaded image: the bitmap in device pixels and its scale (pixels per point,
// 1 on a standard display, 2 on a HiDPI one). The bitmap itself keeps a device pixel ratio
// of 1 and Qt's default resolution, so painting on it never rescales text or strokes; the
// scale travels beside it.
struct ScreenImage {
    QImage image;
    double scale = 1.0;

    bool isNull() const { return image.isNull(); }
    // The size in points: pixels divided by the scale.
    QSizeF pointSize() const {
        const double s = scale > 0 ? scale : 1.0;
        return QSizeF(image.width() / s, image.height() / s);
    }
};
