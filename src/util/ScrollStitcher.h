#pragma once

#include <QImage>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

// Joins the frames of a scrolling capture into one tall image. Each new frame is matched to
// the last accepted one through hashes of its pixel rows (left of the scrollbar), and only
// the rows that scrolled into view are appended. Fixed headers appear once at the top, the
// fixed footer once at the bottom. Horizontal scrolling turns every frame a quarter turn
// clockwise, stitches vertically and turns the result back.
//
// Pixel format of everything the stitcher reads, makes and returns (`kFormat`): 8 bits per
// component, sRGB, alpha premultiplied; in memory each pixel is the bytes B, G, R, A, read as
// a little-endian 32-bit word 0xAARRGGBB; rows packed (4 × width bytes), top row first.
//
// Memory is bounded in bytes as well as rows: the body never holds more than
// min(maxLength, maxBytes ÷ bytesPerRow) rows (the row limit), besides the last accepted
// frame; the pages for the next rows are taken into memory ahead of them, on a worker
// thread, a step of two frames (at least 32 MiB) at a time, never beyond the row limit.
// One object per capture, used from one thread at a time; the static functions keep no
// state and run on any thread.
class ScrollStitcher {
public:
    static constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    // The default byte budget of the body: 512 MiB.
    static constexpr qint64 kByteBudget = qint64(512) << 20;

    // The answer to one offered frame.
    struct AddResult {
        enum class Kind {
            added,     // accepted; `rows` (at least 1) new rows were appended
            same,      // every row hash equals the last accepted frame's: nothing moved
            noOverlap, // other size, unreadable, or no reliable offset; nothing changed
            full,      // the row limit is reached; the rows that still fitted were kept
        };
        Kind kind = Kind::noOverlap;
        qint64 rows = 0;

        static AddResult added(qint64 n) { return {Kind::added, n}; }
        static AddResult same() { return {Kind::same, 0}; }
        static AddResult noOverlap() { return {Kind::noOverlap, 0}; }
        static AddResult full() { return {Kind::full, 0}; }
        bool operator==(const AddResult&) const = default;
    };

    // A stitcher whose page starts with `first`. `scrollbarMargin` is the most pixel columns
    // left out of the row hashes (min(width ÷ 6, margin): on the right for vertical, on the
    // left of the turned frame for horizontal stitching); `maxLength` the most rows of the
    // page; `maxBytes` the most bytes of its body. Null when the frame cannot be turned or
    // read.
    static std::unique_ptr<ScrollStitcher> create(const QImage& first, bool horizontal,
                                                  int scrollbarMargin, qint64 maxLength,
                                                  qint64 maxBytes = kByteBudget);
    ~ScrollStitcher();
    ScrollStitcher(const ScrollStitcher&) = delete;
    ScrollStitcher& operator=(const ScrollStitcher&) = delete;

    // Offers the next frame, of the same size as the first as captured.
    AddResult add(const QImage& frame);

    // The page so far, in the frames' own orientation: the body with the latest footer
    // below it; the first frame unchanged until another frame is accepted. Built over the
    // body's own memory (no copy of a vertical page); the stitcher copies its body only if
    // it takes rows while such an image is still held. Null when the image cannot be made.
    QImage makeImage() const;
    // A nearest-neighbour reduction of the body (without the footer) whose longer side is
    // at most `maxSide`, never enlarged. Null while the body is empty.
    QImage makePreview(int maxSide) const;
    // The preview's size for a body of `width` × `rows`: scale = min(maxSide ÷ longer side,
    // 1); each side the whole part of side × scale, at least 1.
    static QSize previewSize(qint64 width, qint64 rows, int maxSide);

    // Any image in `kFormat`: converted to sRGB first when it carries another colour space,
    // alpha premultiplied, rows packed. The image itself when it is already so. Null when
    // the image is null or cannot be converted.
    static QImage pixels(const QImage& image);
    // The image turned a quarter turn, pixel for pixel: clockwise moves the top edge to
    // the right. A turn and its inverse give back the same bytes. In `kFormat`; null when
    // the image cannot be read.
    static QImage rotate(const QImage& image, bool clockwise);

    // The columns [begin, end) that enter the row hashes of frames `width` wide.
    struct Columns {
        int begin = 0;
        int end = 0;
    };
    static Columns hashColumns(int width, bool horizontal, int scrollbarMargin);
    // 64-bit FNV-1a of each row of `pixels` (in `kFormat`), over whole pixel words
    // 0xAARRGGBB of `columns`, left to right; one hash per row, top row first.
    static std::vector<quint64> rowHashes(const QImage& pixels, Columns columns);
    // By how many rows content moved up from `prev` to `cur` (row hashes of equal length),
    // judged over the rows between `header` and `footer`: the best of the five offsets with
    // most votes from rows that are unique in `cur` (smaller offset first among equal
    // votes), each with at least 3 votes and 12 rows of overlap, when at least 55 % of
    // the overlapping rows agree. None otherwise.
    static std::optional<qint64> findOffset(const std::vector<quint64>& prev,
                                            const std::vector<quint64>& cur, qint64 header,
                                            qint64 footer);

    bool horizontal() const { return horizontal_; }
    // Frame size as stitched (after the turn of a horizontal stitcher).
    qint64 width() const { return width_; }
    qint64 height() const { return height_; }
    // The most rows of body and footer together.
    qint64 rowLimit() const { return rowLimit_; }
    qint64 bodyRows() const { return bodyRows_; }
    // Unset until the first frame after the first is accepted; fixed from then on.
    std::optional<qint64> footerRows() const { return footerRows_; }

private:
    struct Body;

    ScrollStitcher() = default;
    // Makes the body hold at least `rows` rows, unshared, their pages in memory.
    bool reserveRows(qint64 rows);
    // Has the pages of the next frames' rows taken into memory on a worker.
    void prepareAhead();
    uchar* bodyRow(qint64 row) const;

    bool horizontal_ = false;
    qint64 width_ = 0;
    qint64 height_ = 0;
    qint64 rowLimit_ = 0;
    qint64 bytesPerRow_ = 0;
    Columns columns_;
    std::shared_ptr<Body> body_;
    qint64 bodyRows_ = 0;
    std::optional<qint64> footerRows_;
    // The last accepted frame in `kFormat`; the footer is its last `footerRows_` rows.
    QImage prevPixels_;
    std::vector<quint64> prevHashes_;
};
