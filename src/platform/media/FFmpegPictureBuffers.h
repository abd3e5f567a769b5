#pragma once

// Memory for a stream of same-size pictures (a reader's decoded frames) that goes round.
// Only src/platform/media includes this header.

#include <QImage>
#include <QSize>
#include <memory>
#include <mutex>
#include <vector>

namespace FFmpeg {

// The block of a picture comes back when its last QImage copy dies, wherever that is, and
// the next picture of the same size is written into it. A fresh block of a frame's size is
// pages of its own (HeapMemory), which the system maps and clears on first touch: for a
// 1080p frame every frame, that cost more than converting the frame into it. Thread-safe.
class PictureBuffers : public std::enable_shared_from_this<PictureBuffers> {
public:
    // Keeps returned blocks up to `keptBytes` (always one) for the next pictures.
    static std::shared_ptr<PictureBuffers> create(qsizetype keptBytes);
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;

    // A 32-bit `format` image of `size` over a pooled block of `rows` rows (at least the
    // height; the rest is room below the picture) of `bytesPerLine` bytes. Its pixels are
    // left as the block's last picture left them. Null when out of memory.
    QImage image(QSize size, qsizetype bytesPerLine, int rows, QImage::Format format);

    // The pictures' source is gone: the kept blocks are freed now, and every block that
    // comes back from now on.
    void close();

private:
    explicit PictureBuffers(qsizetype keptBytes);
    struct Lent;
    static void giveBack(void* lent);
    void put(void* block, size_t bytes);

    std::mutex mutex_;
    const qsizetype keptBytes_;
    size_t blockBytes_ = 0; // the size of the blocks kept
    std::vector<void*> kept_;
    bool closed_ = false;
};

} // namespace FFmpeg
