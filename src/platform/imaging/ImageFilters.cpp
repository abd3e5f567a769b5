#include "platform/imaging/ImageFilters.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace ImageFilters {
namespace {

QImage premultiplied(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A view of the QImage's pixels; the QImage must outlive it.
cv::Mat wrap(const QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

cv::Mat wrap(QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(),
                   size_t(image.bytesPerLine()));
}

// How far the grid's first cell starts before the image's edge: the cell with a corner at
// `anchor` (modulo the cell size) that holds pixel 0.
int leadingPad(int anchor, int cell) {
    const int phase = ((anchor % cell) + cell) % cell;
    return (cell - phase) % cell;
}

int cellCount(int pad, int length, int cell) {
    return (pad + length + cell - 1) / cell;
}

} // namespace

QImage gaussianBlur(const QImage& image, double sigma, Edges edges) {
    if (image.isNull() || !(sigma > 0))
        return image;
    const QImage source = premultiplied(image);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    cv::Mat dst = wrap(out);
    // A kernel of ±3 sigma, odd, capped so that huge radii stay bounded in time.
    const int half = std::max(1, int(std::ceil(std::min(sigma, 512.0) * 3)));
    const int border = edges == Edges::repeat ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
    cv::GaussianBlur(wrap(source), dst, cv::Size(2 * half + 1, 2 * half + 1), sigma, sigma, border);
    return out;
}

QImage cellMeans(const QImage& image, int cell, QPoint anchor) {
    if (image.isNull() || cell < 1)
        return {};
    const QImage source = premultiplied(image);
    const int padLeft = leadingPad(anchor.x(), cell);
    const int padTop = leadingPad(anchor.y(), cell);
    const int columns = cellCount(padLeft, source.width(), cell);
    const int rows = cellCount(padTop, source.height(), cell);
    cv::Mat padded;
    cv::copyMakeBorder(wrap(source), padded, padTop, rows * cell - padTop - source.height(),
                       padLeft, columns * cell - padLeft - source.width(), cv::BORDER_REPLICATE);
    QImage out(columns, rows, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    cv::Mat dst = wrap(out);
    // Area interpolation by a whole factor is the exact mean of each cell.
    cv::resize(padded, dst, dst.size(), 0, 0, cv::INTER_AREA);
    return out;
}

QImage enlargeCells(const QImage& cells, int cell, QPoint anchor, QSize size) {
    if (cells.isNull() || cell < 1 || size.isEmpty())
        return {};
    const QImage source = premultiplied(cells);
    const int padLeft = leadingPad(anchor.x(), cell);
    const int padTop = leadingPad(anchor.y(), cell);
    if (source.width() * cell < padLeft + size.width() ||
        source.height() * cell < padTop + size.height())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine((y + padTop) / cell));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[(x + padLeft) / cell];
    }
    return out;
}

} // namespace ImageFilters
