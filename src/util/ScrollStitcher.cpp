#include "util/ScrollStitcher.h"

#include "core/ParallelBands.h"
#include "platform/imaging/ImageFilters.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel words are read as B, G, R, A bytes");

namespace {

constexpr quint64 fnvBasis = 0xcbf29ce484222325ULL;
constexpr quint64 fnvPrime = 0x100000001b3ULL;

// Fewer rows than this between header and footer give no offset.
constexpr qint64 minWindowRows = 17;
constexpr int rankedOffsets = 5;
constexpr qint64 minVotes = 3;
constexpr qint64 minOverlapRows = 12;
constexpr double minScore = 0.55;

// Hashes rows [begin, end); four rows at a time, so that the multiplications of
// independent rows overlap instead of each waiting for the one before it.
void hashRows(const QImage& pixels, ScrollStitcher::Columns columns, qint64 begin, qint64 end,
              quint64* out) {
    const auto row = [&](qint64 r) {
        return reinterpret_cast<const quint32*>(pixels.constScanLine(int(r)));
    };
    qint64 r = begin;
    for (; r + 4 <= end; r += 4) {
        const quint32 *a = row(r), *b = row(r + 1), *c = row(r + 2), *d = row(r + 3);
        quint64 ha = fnvBasis, hb = fnvBasis, hc = fnvBasis, hd = fnvBasis;
        for (int x = columns.begin; x < columns.end; ++x) {
            ha = (ha ^ a[x]) * fnvPrime;
            hb = (hb ^ b[x]) * fnvPrime;
            hc = (hc ^ c[x]) * fnvPrime;
            hd = (hd ^ d[x]) * fnvPrime;
        }
        out[r] = ha;
        out[r + 1] = hb;
        out[r + 2] = hc;
        out[r + 3] = hd;
    }
    for (; r < end; ++r) {
        const quint32* a = row(r);
        quint64 h = fnvBasis;
        for (int x = columns.begin; x < columns.end; ++x)
            h = (h ^ a[x]) * fnvPrime;
        out[r] = h;
    }
}

// Rows from the top (or the bottom) whose hashes agree in both frames, at most `limit`.
qint64 equalRun(const std::vector<quint64>& a, const std::vector<quint64>& b, qint64 limit,
                bool fromBottom) {
    const qint64 n = qint64(a.size());
    qint64 count = 0;
    while (count < limit) {
        const qint64 r = fromBottom ? n - 1 - count : count;
        if (a[size_t(r)] != b[size_t(r)])
            break;
        ++count;
    }
    return count;
}

// True when every pixel word of `image` (32 bits a pixel, rows packed) has alpha 0xff.
bool opaqueWords(const QImage& image) {
    if (image.bytesPerLine() != 4 * qsizetype(image.width()))
        return false;
    const auto* words = reinterpret_cast<const quint32*>(image.constBits());
    const qsizetype count = qsizetype(image.width()) * image.height();
    quint32 all = ~0u;
    for (qsizetype i = 0; i < count; ++i)
        all &= words[i];
    return (all & 0xff000000u) == 0xff000000u;
}

// An opaque RGB32 image read as `kFormat`: the words 0xffRRGGBB are the same in both, so
// the pixels stay where they are instead of being copied into fresh memory every frame.
QImage sameWords(const QImage& image) {
    return QImage(
        image.constBits(), image.width(), image.height(), image.bytesPerLine(),
        ScrollStitcher::kFormat, [](void* info) { delete static_cast<QImage*>(info); },
        new QImage(image));
}

void releaseBody(void* info) {
    delete static_cast<std::shared_ptr<void>*>(info);
}

} // namespace

// The stitched rows: address space for the most rows the page may reach, reserved once, so
// that the rows never move and growing never holds two copies of the page. Pages are taken
// into memory ahead of the rows written, on a worker thread: the first write into a page the
// process has never touched costs far more than the copy itself (many times more in a
// virtual machine), and `add` should not pay it on the caller's thread. The worker tells how
// far it got as it goes, so a caller that outruns it waits for nothing: it takes in only the
// pages it needs now, beside the worker.
struct ScrollStitcher::Body {
    uchar* data = nullptr;
    size_t mapped = 0;
    qint64 capacityRows = 0;
    // Bytes from the start whose pages are in memory; only grows.
    std::atomic<size_t> ready{0};
    // The worker taking pages in, one chunk after another, up to its end.
    std::future<void> ahead;
    std::atomic<bool> stopping{false};

    static std::shared_ptr<Body> reserve(qint64 rows, qint64 bytesPerRow);
    // Makes the first `bytes` writable without faults; false when memory ran out.
    bool makeReady(size_t bytes);
    // Starts taking in the pages up to `used` + `step` on a worker once fewer than half a
    // step's pages beyond `used` are in, unless the worker is still at it.
    void prepare(size_t used, size_t step);
    void advance(size_t bytes);
    ~Body();
};

namespace {

const size_t pageBytes = size_t(sysconf(_SC_PAGESIZE));
// The worker's chunk: how far it got is told after each.
constexpr size_t aheadChunk = size_t(2) << 20;

size_t pageCeiling(size_t bytes) {
    return (bytes + pageBytes - 1) / pageBytes * pageBytes;
}

// Whether the kernel takes pages in on request (MADV_POPULATE_WRITE, Linux 5.14).
std::atomic<bool> populateAvailable{true};

// Maps the pages of [begin, end) writable now, in one call where the kernel can do it; pages
// that are in already stay as they are, so two threads may do this over one range. Without
// that call, only a caller that owns the range (`mayWrite`: nothing is written there yet,
// nor by anyone else) takes the pages in, by writing into each; a worker then stops.
bool populate(uchar* data, size_t begin, size_t end, bool mayWrite) {
    if (end <= begin)
        return true;
    if (populateAvailable) {
        if (madvise(data + begin, end - begin, MADV_POPULATE_WRITE) == 0)
            return true;
        if (errno != EINVAL)
            return false; // out of memory
        populateAvailable = false;
    }
    if (!mayWrite)
        return false;
    for (size_t at = begin; at < end; at += pageBytes)
        static_cast<volatile uchar*>(data)[at] = 0;
    return true;
}

} // namespace

std::shared_ptr<ScrollStitcher::Body> ScrollStitcher::Body::reserve(qint64 rows,
                                                                    qint64 bytesPerRow) {
    const size_t bytes = pageCeiling(size_t(std::max<qint64>(rows, 1) * bytesPerRow));
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    auto body = std::make_shared<Body>();
    body->data = static_cast<uchar*>(data);
    body->mapped = bytes;
    body->capacityRows = rows;
    return body;
}

void ScrollStitcher::Body::advance(size_t bytes) {
    size_t known = ready.load();
    while (known < bytes && !ready.compare_exchange_weak(known, bytes)) {
    }
}

bool ScrollStitcher::Body::makeReady(size_t bytes) {
    bytes = std::min(pageCeiling(bytes), mapped);
    const size_t from = ready.load();
    if (bytes <= from)
        return true;
    // The worker is behind (or not running): these pages are taken in here, now.
    if (!populate(data, from, bytes, true))
        return false;
    advance(bytes);
    return true;
}

void ScrollStitcher::Body::prepare(size_t used, size_t step) {
    const size_t from = ready.load();
    if (from >= mapped || from >= used + step / 2 || !populateAvailable)
        return;
    // One worker at a time; the next step starts once this one is through.
    if (ahead.valid() && ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const size_t to = std::min(pageCeiling(used + step), mapped);
    ahead = std::async(std::launch::async, [this, from, to] {
        for (size_t at = from; at < to && !stopping; at += aheadChunk) {
            const size_t end = std::min(at + aheadChunk, to);
            if (!populate(data, at, end, false))
                return; // the caller takes the pages in itself when it needs them
            advance(end);
        }
    });
}

ScrollStitcher::Body::~Body() {
    stopping = true;
    if (ahead.valid())
        ahead.wait();
    if (data)
        munmap(data, mapped);
}

ScrollStitcher::~ScrollStitcher() = default;

std::unique_ptr<ScrollStitcher> ScrollStitcher::create(const QImage& first, bool horizontal,
                                                       int scrollbarMargin, qint64 maxLength,
                                                       qint64 maxBytes) {
    const QImage frame = horizontal ? rotate(first, true) : pixels(first);
    if (frame.isNull())
        return nullptr;
    std::unique_ptr<ScrollStitcher> s(new ScrollStitcher);
    s->horizontal_ = horizontal;
    s->width_ = frame.width();
    s->height_ = frame.height();
    s->bytesPerRow_ = 4 * s->width_;
    s->rowLimit_ = std::clamp<qint64>(
        std::min(maxLength, std::max<qint64>(maxBytes, 0) / s->bytesPerRow_), 0, INT_MAX);
    s->columns_ = hashColumns(frame.width(), horizontal, scrollbarMargin);
    s->prevHashes_ = rowHashes(frame, s->columns_);
    if (!s->reserveRows(s->height_))
        return nullptr;
    std::memcpy(s->body_->data, frame.constBits(), size_t(s->height_ * s->bytesPerRow_));
    s->bodyRows_ = s->height_;
    s->prevPixels_ = frame;
    s->prepareAhead();
    return s;
}

ScrollStitcher::Columns ScrollStitcher::hashColumns(int width, bool horizontal,
                                                    int scrollbarMargin) {
    const int margin = std::min(width / 6, std::max(scrollbarMargin, 0));
    if (horizontal)
        return {margin, width};
    return {0, std::max(width - margin, 1)};
}

std::vector<quint64> ScrollStitcher::rowHashes(const QImage& pixels, Columns columns) {
    const QImage words = pixels.format() == kFormat ? pixels : ScrollStitcher::pixels(pixels);
    std::vector<quint64> hashes(size_t(std::max(words.height(), 0)));
    columns.begin = std::clamp(columns.begin, 0, words.width());
    columns.end = std::clamp(columns.end, columns.begin, words.width());
    quint64* out = hashes.data();
    ParallelBands::run(words.height(), 256, [&](qsizetype begin, qsizetype end) {
        hashRows(words, columns, begin, end, out);
    });
    return hashes;
}

std::optional<qint64> ScrollStitcher::findOffset(const std::vector<quint64>& prev,
                                                 const std::vector<quint64>& cur, qint64 header,
                                                 qint64 footer) {
    const qint64 n = qint64(cur.size());
    if (qint64(prev.size()) != n || header < 0 || footer < 0)
        return std::nullopt;
    const qint64 end = n - footer;
    const qint64 window = end - header;
    if (window < minWindowRows)
        return std::nullopt;

    // The row of every hash that occurs once among the window rows of `cur`; -1 for repeats.
    std::unordered_map<quint64, qint64> unique;
    unique.reserve(size_t(window) * 2);
    for (qint64 j = header; j < end; ++j) {
        const auto [at, inserted] = unique.try_emplace(cur[size_t(j)], j);
        if (!inserted)
            at->second = -1;
    }
    // Content that moved up by d rows votes for d; moves down and standstill get none.
    std::vector<qint64> votes(size_t(window), 0);
    for (qint64 i = header; i < end; ++i) {
        const auto at = unique.find(prev[size_t(i)]);
        if (at == unique.end() || at->second < 0)
            continue;
        const qint64 d = i - at->second;
        if (d >= 1)
            ++votes[size_t(d)];
    }
    std::vector<qint64> ranked;
    for (qint64 d = 1; d < window; ++d)
        if (votes[size_t(d)] > 0)
            ranked.push_back(d);
    // Most votes first; equal votes keep the smaller offset first, so runs repeat.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](qint64 a, qint64 b) { return votes[size_t(a)] > votes[size_t(b)]; });

    std::optional<qint64> best;
    double bestScore = 0;
    for (size_t k = 0; k < ranked.size() && k < size_t(rankedOffsets); ++k) {
        const qint64 d = ranked[k];
        const qint64 overlap = window - d;
        if (votes[size_t(d)] < minVotes || overlap < minOverlapRows)
            continue;
        qint64 equal = 0;
        for (qint64 t = header; t < end - d; ++t)
            equal += prev[size_t(t + d)] == cur[size_t(t)];
        const double score = double(equal) / double(overlap);
        if (score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    if (best && bestScore >= minScore)
        return best;
    return std::nullopt;
}

ScrollStitcher::AddResult ScrollStitcher::add(const QImage& input) {
    if (bodyRows_ + footerRows_.value_or(0) >= rowLimit_)
        return AddResult::full();
    // The size is checked before any pixel is converted: a frame of another size is not used.
    const QSize expected =
        horizontal_ ? QSize(int(height_), int(width_)) : QSize(int(width_), int(height_));
    if (input.size() != expected)
        return AddResult::noOverlap();
    const QImage frame = horizontal_ ? rotate(input, true) : pixels(input);
    if (frame.isNull())
        return AddResult::noOverlap();

    std::vector<quint64> hashes = rowHashes(frame, columns_);
    if (hashes == prevHashes_)
        return AddResult::same();

    // Rows that stay put at the top and bottom of this pair: title bars, toolbars, status
    // lines.
    qint64 header = 0, footer = 0;
    if (height_ >= 3) {
        const qint64 limit = height_ / 3;
        header = equalRun(prevHashes_, hashes, limit, false);
        footer = equalRun(prevHashes_, hashes, limit, true);
    }
    const std::optional<qint64> offset = findOffset(prevHashes_, hashes, header, footer);
    if (!offset)
        return AddResult::noOverlap();
    const qint64 d = *offset;

    // The footer height of the first accepted pair holds for the whole page.
    const qint64 f = footerRows_.value_or(footer);
    const qint64 s = height_ - f - d; // the new rows sit just above the footer
    if (s < 0)
        return AddResult::noOverlap();
    const qint64 rows = footerRows_ ? bodyRows_ : bodyRows_ - f; // the first frame drops its footer
    const qint64 room = rowLimit_ - (rows + f);
    const qint64 take = std::min(d, room);
    if (!reserveRows(rows + take + f)) {
        // Out of memory: the page keeps what it has and takes no more.
        rowLimit_ = bodyRows_ + footerRows_.value_or(0);
        return AddResult::full();
    }
    footerRows_ = f;
    bodyRows_ = rows;
    std::memcpy(bodyRow(bodyRows_), frame.constScanLine(int(s)), size_t(take * bytesPerRow_));
    bodyRows_ += take;
    prevPixels_ = frame;
    prevHashes_ = std::move(hashes);
    prepareAhead();
    return room < d ? AddResult::full() : AddResult::added(d);
}

bool ScrollStitcher::reserveRows(qint64 rows) {
    if (!body_ || body_.use_count() > 1 || body_->capacityRows < rows) {
        // An image made earlier still shows the body: it keeps the old block, the stitcher
        // goes on in a copy. Never more than the limit (or the first frame, when it alone
        // is taller) is needed.
        auto fresh = Body::reserve(std::max({rowLimit_, height_, rows}), bytesPerRow_);
        if (!fresh)
            return false;
        if (body_) {
            const size_t kept = size_t(bodyRows_ * bytesPerRow_);
            if (!fresh->makeReady(kept))
                return false;
            std::memcpy(fresh->data, body_->data, kept);
        }
        body_ = std::move(fresh);
    }
    return body_->makeReady(size_t(rows * bytesPerRow_));
}

void ScrollStitcher::prepareAhead() {
    // Two frames' worth of rows, and no less than 32 MiB, so that the worker wakes seldom.
    const size_t step = size_t(std::max<qint64>(2 * height_ * bytesPerRow_, qint64(32) << 20));
    const size_t used = size_t((bodyRows_ + footerRows_.value_or(0)) * bytesPerRow_);
    body_->prepare(used, step);
}

uchar* ScrollStitcher::bodyRow(qint64 row) const {
    return body_->data + row * bytesPerRow_;
}

QImage ScrollStitcher::makeImage() const {
    const qint64 f = footerRows_.value_or(0);
    const qint64 rows = bodyRows_ + f;
    if (rows <= 0 || !body_)
        return {};
    // The footer goes into the spare rows below the body. While an image made earlier still
    // shares the block, nothing was added since (adding moves the stitcher to a copy), so
    // those rows already hold this footer.
    if (f > 0 && body_.use_count() == 1)
        std::memcpy(bodyRow(bodyRows_), prevPixels_.constScanLine(int(height_ - f)),
                    size_t(f * bytesPerRow_));
    // Read-only pixels: a painter on the image copies them instead of writing into the body.
    const QImage page(static_cast<const uchar*>(body_->data), int(width_), int(rows),
                      qsizetype(bytesPerRow_), kFormat, releaseBody,
                      new std::shared_ptr<void>(body_));
    if (page.isNull())
        return {};
    return horizontal_ ? rotate(page, false) : page;
}

namespace {
double previewScale(qint64 width, qint64 rows, int maxSide) {
    return std::min(double(maxSide) / double(std::max(width, rows)), 1.0);
}
} // namespace

QSize ScrollStitcher::previewSize(qint64 width, qint64 rows, int maxSide) {
    const double scale = previewScale(width, rows, maxSide);
    if (width <= 0 || rows <= 0 || !(scale > 0))
        return {};
    return QSize(std::max(1, int(double(width) * scale)), std::max(1, int(double(rows) * scale)));
}

QImage ScrollStitcher::makePreview(int maxSide) const {
    if (bodyRows_ <= 0 || !body_)
        return {};
    const QSize size = previewSize(width_, bodyRows_, maxSide);
    if (size.isEmpty())
        return {};
    const double scale = previewScale(width_, bodyRows_, maxSide);
    const int w = size.width(), h = size.height();
    QImage out(w, h, kFormat);
    if (out.isNull())
        return {};
    std::vector<qint64> column(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        column[size_t(x)] = std::min(width_ - 1, qint64(double(x) / scale));
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(
            bodyRow(std::min(bodyRows_ - 1, qint64(double(y) / scale))));
        auto* to = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            to[x] = from[column[size_t(x)]];
    }
    return horizontal_ ? rotate(out, false) : out;
}

QImage ScrollStitcher::pixels(const QImage& image) {
    if (image.isNull())
        return {};
    QImage source = image;
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        // Sixteen bits per channel and straight alpha keep the conversion from banding.
        source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA64
                                                               : QImage::Format_RGBX64);
        source.convertToColorSpace(QColorSpace::SRgb);
    }
    if (source.format() == QImage::Format_RGB32 && opaqueWords(source))
        return sameWords(source);
    QImage out = source.convertToFormat(kFormat);
    if (out.isNull())
        return {};
    // An image over someone else's memory may pad its rows; the format has none.
    if (out.bytesPerLine() != 4 * qsizetype(out.width()))
        out = out.copy();
    if (out.isNull() || out.bytesPerLine() != 4 * qsizetype(out.width()))
        return {};
    return out;
}

QImage ScrollStitcher::rotate(const QImage& image, bool clockwise) {
    const QImage source = pixels(image);
    if (source.isNull())
        return {};
    return ImageFilters::quarterTurn(source, clockwise);
}
