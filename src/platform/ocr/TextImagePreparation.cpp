#include "platform/ocr/TextImagePreparation.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A pixel is ink when it differs this much from the background grey.
constexpr int kInkContrast = 48;
// Text lower than this (in pixels, ascenders to descenders) is upscaled to about this height:
// below it the engine misreads interface text (11 px "Build" reads "Bulld"); above it
// upscaling only costs time.
constexpr double kTargetTextHeight = 20.0;
constexpr double kMaxScale = 3.0;
// Upscaling stops at this many pixels, so a large screen never becomes a huge bitmap.
constexpr qint64 kMaxScaledPixels = 24'000'000;
// Columns of this width are measured separately, so text of side-by-side columns whose lines
// do not align is not taken for one tall line.
constexpr int kStripWidth = 256;

QImage toGrey(const QImage& source) {
    if (source.format() == QImage::Format_Grayscale8)
        return source;
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_Grayscale8);
    // Transparent parts show as white, the way viewers show them.
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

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

bool isInk(uchar value, int background) {
    return std::abs(int(value) - background) > kInkContrast;
}

QList<bool> blankRowsOf(const QImage& grey, int background) {
    QList<bool> blank(grey.height(), true);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (isInk(row[x], background)) {
                blank[y] = false;
                break;
            }
        }
    }
    return blank;
}

} // namespace

namespace TextImagePreparation {

int estimatedTextHeight(const QImage& grey, int background) {
    std::vector<int> runs;
    for (int left = 0; left < grey.width(); left += kStripWidth) {
        const int right = std::min(grey.width(), left + kStripWidth);
        int run = 0;
        for (int y = 0; y <= grey.height(); ++y) {
            bool ink = false;
            if (y < grey.height()) {
                const uchar* row = grey.constScanLine(y);
                for (int x = left; x < right && !ink; ++x)
                    ink = isInk(row[x], background);
            }
            if (ink) {
                ++run;
            } else {
                // Rules and dots are not text lines.
                if (run >= 4)
                    runs.push_back(run);
                run = 0;
            }
        }
    }
    if (runs.empty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

PreparedTextImage prepare(const QImage& source, bool upscale) {
    PreparedTextImage prepared;
    QImage grey = toGrey(source);
    if (grey.isNull())
        return prepared;
    const int background = backgroundLevel(grey);

    if (upscale) {
        const int height = estimatedTextHeight(grey, background);
        if (height > 0 && height < kTargetTextHeight) {
            double scale = std::min(kMaxScale, kTargetTextHeight / height);
            const double pixels = double(grey.width()) * grey.height();
            scale = std::min(scale, std::sqrt(kMaxScaledPixels / pixels));
            scale = std::floor(scale * 2.0) / 2.0; // halves keep glyph shapes regular
            if (scale > 1.0) {
                prepared.scale = scale;
                grey = grey.scaled(qRound(grey.width() * scale), qRound(grey.height() * scale),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
    }
    prepared.blankRows = blankRowsOf(grey, background);
    if (background < 128) {
        grey.invertPixels();
        prepared.inverted = true;
    }
    prepared.grey = grey;
    return prepared;
}

} // namespace TextImagePreparation

QList<QRect> PreparedTextImage::bands(int maxCount, int minHeight) const {
    const int height = grey.height();
    if (grey.isNull())
        return {};
    const int count = std::clamp(height / std::max(1, minHeight), 1, std::max(1, maxCount));
    QList<QRect> result;
    int top = 0;
    for (int i = 1; i < count; ++i) {
        // Cut at the blank row nearest to the even split, searching both ways.
        const int ideal = height * i / count;
        int cut = -1;
        for (int d = 0; d < height / (2 * count) && cut < 0; ++d) {
            if (ideal + d < height && blankRows[ideal + d])
                cut = ideal + d;
            else if (ideal - d > top && blankRows[ideal - d])
                cut = ideal - d;
        }
        if (cut <= top)
            continue;
        result << QRect(0, top, grey.width(), cut - top);
        top = cut;
    }
    result << QRect(0, top, grey.width(), height - top);
    return result;
}
