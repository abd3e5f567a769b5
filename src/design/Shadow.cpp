/*
 * Turns the alpha of a layer into a soft, tinted shadow. blurred copies the layer into a padded
 * 8-bit image, smooths it with alternating row and column passes and uses the result to mask a
 * solid colour; paint then shifts that image back by the padding so that it lines up with the
 * layer.
 */
#include "design/Shadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Shadow {

namespace {

// One running-sum box pass over every row (or column) of an 8-bit alpha image.
void boxPass(QImage& image, int radius, bool rows) {
    uchar* data = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int count = rows ? image.height() : image.width();
    const int length = rows ? image.width() : image.height();
    const qsizetype step = rows ? 1 : stride;
    const int window = 2 * radius + 1;
    // The `radius` zeros at each end let the window run past the image's edges, where it reads
    // transparent pixels. The copy also keeps the original values while the pass overwrites the
    // image in place.
    std::vector<int> line(size_t(length) + 2 * size_t(radius), 0);
    for (int i = 0; i < count; ++i) {
        uchar* p = rows ? data + i * stride : data + i;
        for (int k = 0; k < length; ++k)
            line[size_t(k + radius)] = p[k * step];
        int sum = 0;
        for (int k = 0; k < window; ++k)
            sum += line[size_t(k)];
        for (int k = 0; k < length; ++k) {
            p[k * step] = uchar(sum / window);
            // Slides the window by one instead of summing it anew: with radius 1 it moves from
            // entries 0 to 2 to entries 1 to 3, adding entry 3 and dropping entry 0.
            if (k + 1 < length)
                sum += line[size_t(k + window)] - line[size_t(k)];
        }
    }
}

} // namespace

int padding(qreal blur) {
    return int(std::ceil(blur * 1.5));
}

QImage blurred(const QImage& layer, qreal blur, const QColor& color) {
    const int pad = padding(blur);
    QImage alpha(layer.width() + 2 * pad, layer.height() + 2 * pad, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.drawImage(pad, pad, layer);
    }
    // Three boxes of width w have the variance of a Gaussian with sigma when
    // w² ≈ 4 sigma² + 1; sigma = blur / 2 gives w ≈ blur.
    const int radius = std::max(0, int(std::lround((std::sqrt(blur * blur + 1) - 1) / 2)));
    // A blur of 10 gives (√101 - 1) / 2 ≈ 4.5, rounded to radius 5 and a box of 11. Below a blur
    // of about 1.7 the radius is 0 and the alpha stays sharp.
    if (radius > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(alpha, radius, true);
            boxPass(alpha, radius, false);
        }
    }
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter p(&tinted);
    // DestinationIn keeps the colour only in proportion to the mask's alpha.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
    return tinted;
}

void paint(QPainter& painter, const QImage& layer, QPointF at, QPointF offset, qreal blur,
           const QColor& color) {
    const int pad = padding(blur);
    painter.drawImage(at + offset - QPointF(pad, pad), blurred(layer, blur, color));
}

} // namespace Shadow
