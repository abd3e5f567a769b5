#include "platform/imaging/ImageFilters.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// `into` ready to take a premultiplied image of `size`: its own pixels when they fit and are
// not shared, new ones otherwise. False when no image of that size can be made.
bool prepare(QImage& into, QSize size) {
    if (into.size() != size || into.format() != QImage::Format_ARGB32_Premultiplied ||
        !into.isDetached())
        into = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return !into.isNull();
}

// The same in 32-bit lanes, two channels per integer, for sums of any length.
inline quint64 evenChannels(QRgb pixel) {
    return (pixel & 0xff) | (quint64(pixel & 0xff0000) << 16);
}
inline quint64 oddChannels(QRgb pixel) {
    return ((pixel >> 8) & 0xff) | (quint64((pixel >> 24) & 0xff) << 32);
}

// Division of channel sums by a fixed count as a multiplication: (sum × m + half) >> 24 with
// m = 2^24 / count rounded up, within one level of the exact rounded mean.
struct Divider {
    quint64 multiplier;
    explicit Divider(quint64 count)
        : multiplier(((quint64(1) << 24) + count - 1) / count) {}
    quint32 operator()(quint64 sum) const {
        return quint32(std::min<quint64>((sum * multiplier + (quint64(1) << 23)) >> 24, 255));
    }
};

// The mean of pixels summed in 32-bit lanes (evenChannels / oddChannels).
inline QRgb meanOf(quint64 even, quint64 odd, const Divider& divide) {
    const auto lane = [&](quint64 sum) { return divide(sum & 0xffffffff); };
    return lane(even) | (lane(odd) << 8) | (lane(even >> 32) << 16) | (lane(odd >> 32) << 24);
}

// Byte channels added to 16-bit lanes, sixteen channels at a time.
void accumulate(const uchar* __restrict from, quint16* __restrict to, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        auto* low = reinterpret_cast<__m128i*>(to + i);
        auto* high = reinterpret_cast<__m128i*>(to + i + 8);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
        _mm_storeu_si128(high,
                         _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
    }
#endif
    for (; i < count; ++i)
        to[i] = quint16(to[i] + from[i]);
}

// The rounded mean of 16-bit lane sums of `count` values each (2 to 16), back to bytes:
// ((sum + count / 2) × m) >> 16 with m = 2^16 / count rounded, within one level of the
// exact rounded mean.
struct ChannelMean {
    quint16 multiplier, half;
    explicit ChannelMean(int count)
        : multiplier(quint16(((1u << 16) + count / 2) / count))
        , half(quint16(count / 2)) {}
    void operator()(const quint16* __restrict sums, uchar* __restrict to, size_t count) const {
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i m = _mm_set1_epi16(short(multiplier));
        const __m128i h = _mm_set1_epi16(short(half));
        for (; i + 16 <= count; i += 16) {
            const __m128i low = _mm_mulhi_epu16(
                _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), h), m);
            const __m128i high = _mm_mulhi_epu16(
                _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8)), h),
                m);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
        }
#endif
        for (; i < count; ++i)
            to[i] = uchar(std::min<quint32>(((quint32(sums[i]) + half) * multiplier) >> 16, 255));
    }
};

// The running sums of lineBlur along every pixel line of one major axis: x (`alongX`) or y.
template <bool alongX> void lineSums(const QImage& source, QImage& out, int h, double slope) {
    const int width = source.width(), height = source.height();
    const int major = alongX ? width : height, minor = alongX ? height : width;
    std::vector<const QRgb*> rows(static_cast<size_t>(height));
    std::vector<QRgb*> outRows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[size_t(y)] = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        outRows[size_t(y)] = reinterpret_cast<QRgb*>(out.scanLine(y));
    }
    // For major position a in [-h, major + h], at index a + h: the line's minor offset, and
    // the position clamped to the image (pixels beyond the edges repeat the edge pixels).
    const size_t span = static_cast<size_t>(major + 2 * h + 2);
    std::vector<int> offset(span), clamped(span);
    for (size_t i = 0; i < span; ++i) {
        offset[i] = int(std::lround((int(i) - h) * slope));
        clamped[i] = std::clamp(int(i) - h, 0, major - 1);
    }
    const auto pixel = [&](size_t i, int c) {
        const int b = std::clamp(c + offset[i], 0, minor - 1);
        return alongX ? rows[size_t(b)][clamped[i]] : rows[size_t(clamped[i])][b];
    };
    // The offset never decreases (or never increases) along the line: where the line enters
    // and leaves the image is found by bisection.
    const int direction = slope < 0 ? -1 : 1;
    std::vector<int> rising(static_cast<size_t>(major));
    for (int a = 0; a < major; ++a)
        rising[size_t(a)] = direction * offset[size_t(a + h)];
    const int lowest = std::min(offset[size_t(h)], offset[size_t(h + major - 1)]);
    const int highest = std::max(offset[size_t(h)], offset[size_t(h + major - 1)]);
    const Divider divide(quint64(2 * h + 1));
    // Line c holds the pixels (a, c + offset(a)).
    for (int c = -highest; c <= minor - 1 - lowest; ++c) {
        const int low = direction > 0 ? -c : c - (minor - 1);
        const int high = direction > 0 ? minor - 1 - c : c;
        const int a0 = int(std::lower_bound(rising.begin(), rising.end(), low) - rising.begin());
        const int a1 =
            int(std::upper_bound(rising.begin(), rising.end(), high) - rising.begin()) - 1;
        if (a0 > a1)
            continue;
        quint64 even = 0, odd = 0;
        for (int a = a0 - h; a <= a0 + h; ++a) {
            const QRgb p = pixel(size_t(a + h), c);
            even += evenChannels(p);
            odd += oddChannels(p);
        }
        for (int a = a0; a <= a1; ++a) {
            const int b = c + offset[size_t(a + h)];
            (alongX ? outRows[size_t(b)][a] : outRows[size_t(a)][b]) = meanOf(even, odd, divide);
            const QRgb entering = pixel(size_t(a + 2 * h + 1), c);
            const QRgb leaving = pixel(size_t(a), c);
            even += evenChannels(entering) - evenChannels(leaving);
            odd += oddChannels(entering) - oddChannels(leaving);
        }
    }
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

QImage lineBlur(const QImage& image, double radius, double angle) {
    QImage out;
    lineBlur(image, radius, angle, out);
    return out;
}

void lineBlur(const QImage& image, double radius, double angle, QImage& out) {
    if (image.isNull() || !std::isfinite(radius) || !std::isfinite(angle)) {
        out = image;
        return;
    }
    const QImage source = premultiplied(image);
    const int width = source.width(), height = source.height();
    const double dx = std::cos(angle), dy = std::sin(angle);
    // The line is walked one pixel at a time along its major axis (x for lines flatter than
    // a diagonal); the minor coordinate follows the rounded slope. Every pixel lies on
    // exactly one such pixel line, so a running sum along each line gives every pixel its
    // mean in constant time.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int major = alongX ? width : height;
    const double slope = alongX ? dy / dx : dx / dy;
    const double reach = std::abs(radius) * std::max(std::abs(dx), std::abs(dy));
    const int h = int(std::min(std::round(reach), double(major)));
    if (h < 1) {
        out = source;
        return;
    }
    if (!prepare(out, source.size()))
        return;
    if (alongX)
        lineSums<true>(source, out, h, slope);
    else
        lineSums<false>(source, out, h, slope);
}

QImage zoomBlur(const QImage& image, QPointF center, double amount) {
    QImage out;
    zoomBlur(image, center, amount, out);
    return out;
}

void zoomBlur(const QImage& image, QPointF center, double amount, QImage& out) {
    if (image.isNull() || !(amount >= 0.5) || !std::isfinite(amount)) {
        out = image;
        return;
    }
    const QImage source = premultiplied(image);
    const int width = source.width(), height = source.height();
    const double cx =
        std::isfinite(center.x()) ? std::clamp(center.x(), 0.0, double(width)) : width / 2.0;
    const double cy =
        std::isfinite(center.y()) ? std::clamp(center.y(), 0.0, double(height)) : height / 2.0;
    const double farthest = std::hypot(std::max(cx, width - cx), std::max(cy, height - cy));
    if (farthest < 1) {
        out = source;
        return;
    }
    if (!prepare(out, source.size()))
        return;
    // A copy per pixel and a half of smear, so that neighbouring copies differ by at most
    // that much at the farthest corner (less everywhere else) and the mean shows no steps.
    // Copies scaled up sample the picture closer to the centre; each takes the nearest pixel,
    // and the mean of the copies stands in for interpolation.
    const int copies = std::clamp(int(std::ceil(amount / 1.5)) + 1, 2, 16);
    const double growth = amount / farthest;
    // Each copy's columns as runs of a constant shift: x in [start, end) reads x + shift, so
    // the sums run over contiguous pixels (a scale this close to 1 shifts by one pixel only
    // every hundred or so).
    struct Run {
        int start, end, shift;
    };
    std::vector<std::vector<Run>> runs(static_cast<size_t>(copies));
    std::vector<std::vector<int>> lines(static_cast<size_t>(copies));
    for (int j = 0; j < copies; ++j) {
        const double inverse = 1 / (1 + growth * j / (copies - 1));
        auto& columnRuns = runs[size_t(j)];
        for (int x = 0; x < width; ++x) {
            const int from =
                std::clamp(int(std::lround(cx + (x + 0.5 - cx) * inverse - 0.5)), 0, width - 1);
            if (columnRuns.empty() || columnRuns.back().shift != from - x)
                columnRuns.push_back({x, x + 1, from - x});
            else
                columnRuns.back().end = x + 1;
        }
        auto& ys = lines[size_t(j)];
        ys.resize(size_t(height));
        for (int y = 0; y < height; ++y)
            ys[size_t(y)] =
                std::clamp(int(std::lround(cy + (y + 0.5 - cy) * inverse - 0.5)), 0, height - 1);
    }
    // Every channel of a row sums in a 16-bit lane of its own (16 copies of 255 fit), in
    // loops over plain byte and lane arrays that the compiler turns into vector code.
    std::vector<quint16> sums(static_cast<size_t>(width) * 4);
    const ChannelMean mean(copies);
    for (int y = 0; y < height; ++y) {
        // Copy 0 is the picture itself.
        std::fill(sums.begin(), sums.end(), quint16(0));
        accumulate(source.constScanLine(y), sums.data(), size_t(width) * 4);
        for (int j = 1; j < copies; ++j) {
            const uchar* from = source.constScanLine(lines[size_t(j)][size_t(y)]);
            for (const Run& run : runs[size_t(j)])
                accumulate(from + ptrdiff_t(run.start + run.shift) * 4,
                           sums.data() + size_t(run.start) * 4, size_t(run.end - run.start) * 4);
        }
        mean(sums.data(), out.scanLine(y), size_t(width) * 4);
    }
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
