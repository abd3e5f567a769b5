#include "platform/imaging/ImageFilters.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const int border = edges == Edges::repeat ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
    // A wide blur runs on a copy shrunk so that its sigma is about 4 pixels, then grows back:
    // the lost detail is far below what the blur removes anyway, and a 4K image blurs in
    // tens of milliseconds instead of seconds.
    const int shrink = std::max(1, int(sigma / 4));
    if (shrink == 1) {
        cv::GaussianBlur(wrap(source), dst, cv::Size(0, 0), sigma, sigma, border);
        return out;
    }
    const cv::Size small(std::max(1, (source.width() + shrink - 1) / shrink),
                         std::max(1, (source.height() + shrink - 1) / shrink));
    cv::Mat reduced;
    cv::resize(wrap(source), reduced, small, 0, 0, cv::INTER_AREA);
    const double smallSigma = sigma * small.width / double(source.width());
    cv::GaussianBlur(reduced, reduced, cv::Size(0, 0), smallSigma, smallSigma, border);
    cv::resize(reduced, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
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
    // One row per cell row is filled pixel by pixel; the rows below it in the cell copy it.
    QList<int> column(size.width());
    for (int x = 0; x < size.width(); ++x)
        column[x] = (x + padLeft) / cell;
    const size_t rowBytes = size_t(size.width()) * sizeof(QRgb);
    for (int y = 0; y < size.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (y > 0 && (y + padTop) % cell != 0) {
            std::memcpy(to, out.constScanLine(y - 1), rowBytes);
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine((y + padTop) / cell));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[column[x]];
    }
    return out;
}

QImage quarterTurn(const QImage& image, bool clockwise) {
    if (image.isNull())
        return {};
    const QImage source = premultiplied(image);
    QImage out(source.height(), source.width(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    cv::Mat dst = wrap(out);
    // A transpose and a flip: whole pixels move, none is blended.
    cv::rotate(wrap(source), dst,
               clockwise ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
    // OpenCV writes into the wrapped pixels only when the sizes agree, as they do here.
    return dst.data == out.constBits() ? out : QImage();
}

} // namespace ImageFilters
