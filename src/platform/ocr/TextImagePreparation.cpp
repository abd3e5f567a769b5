#include "platform/ocr/TextImagePreparation.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Lines (ascenders to descenders, as TextRegions measures them) are scaled to about this
// height. Below it the engine misreads small interface text (11 px "Build" reads "Bulld",
// "Ingrid" reads "Ingria"); above it scaling only costs time.
constexpr double kTargetLineHeight = 40.0;
constexpr double kMaxScale = 4.0;
// A block is never scaled beyond this many pixels (a page of small text stays a few tens of MB
// in each engine).
constexpr double kMaxScaledPixels = 16'000'000;

// The most common grey level, in buckets of 8 so that noise and anti-aliasing don't split it.
int backgroundLevel(const QImage& grey) {
    std::array<qint64, 32> buckets{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++buckets[row[x] >> 3];
    }
    const auto top = std::max_element(buckets.begin(), buckets.end()) - buckets.begin();
    return int(top) * 8 + 4;
}

} // namespace

namespace TextImagePreparation {

QImage toGrey(const QImage& source) {
    if (source.format() == QImage::Format_Grayscale8)
        return source;
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

PreparedTextImage prepareBlock(const QImage& grey, const QRect& rect, int lineHeight,
                               bool upscale) {
    PreparedTextImage prepared;
    QImage block = grey.copy(rect);
    if (block.isNull())
        return prepared;
    if (upscale && lineHeight > 0) {
        // Halves keep glyph shapes regular.
        const double fit = std::sqrt(kMaxScaledPixels / (double(block.width()) * block.height()));
        const double scale = std::clamp(
            std::floor(std::min(kTargetLineHeight / lineHeight, fit) * 2.0) / 2.0, 1.0, kMaxScale);
        if (scale > 1.0) {
            const cv::Mat from(block.height(), block.width(), CV_8UC1, block.bits(),
                               size_t(block.bytesPerLine()));
            QImage scaled(qRound(block.width() * scale), qRound(block.height() * scale),
                          QImage::Format_Grayscale8);
            cv::Mat to(scaled.height(), scaled.width(), CV_8UC1, scaled.bits(),
                       size_t(scaled.bytesPerLine()));
            // Cubic keeps the strokes of small glyphs sharper than bilinear does.
            cv::resize(from, to, to.size(), 0, 0, cv::INTER_CUBIC);
            block = scaled;
            prepared.scale = scale;
        }
    }
    // A border of the block's own background, so that text cut by the image's edge still
    // has clear space around it, as the engine expects.
    const int background = backgroundLevel(block);
    const int border = std::max(4, qRound(lineHeight * prepared.scale / 3));
    QImage framed(block.width() + 2 * border, block.height() + 2 * border,
                  QImage::Format_Grayscale8);
    framed.fill(QColor(background, background, background));
    QPainter painter(&framed);
    painter.drawImage(border, border, block);
    painter.end();
    prepared.offset = QPoint(border, border);
    if (background < 128) {
        framed.invertPixels();
        prepared.inverted = true;
    }
    prepared.grey = framed;
    return prepared;
}

} // namespace TextImagePreparation
