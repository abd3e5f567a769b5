/*
 * Lends aligned memory blocks to QImages and takes them back for reuse. image() picks a kept block
 * or allocates one, and the QImage's clean-up, giveBack(), passes it to put(), which keeps or
 * frees it. One mutex guards the kept blocks, their common size and the closed flag, since a
 * picture may die on any thread. Each lent picture also holds a shared_ptr to the pool, so the
 * pool outlives them all.
 */
#include "platform/media/FFmpegPictureBuffers.h"

#include <cstdlib>

namespace FFmpeg {

namespace {
// Rows start on cache lines, as the scalers' vector stores like them.
constexpr size_t kAlignment = 64;
} // namespace

// What a lent picture carries to its clean-up: its block and the pool it goes back to.
struct PictureBuffers::Lent {
    std::shared_ptr<PictureBuffers> owner;
    void* block = nullptr;
    size_t bytes = 0;
};

std::shared_ptr<PictureBuffers> PictureBuffers::create(qsizetype keptBytes) {
    return std::shared_ptr<PictureBuffers>(new PictureBuffers(keptBytes));
}

PictureBuffers::PictureBuffers(qsizetype keptBytes)
    : keptBytes_(keptBytes) {}

PictureBuffers::~PictureBuffers() {
    for (void* block : kept_)
        std::free(block);
}

QImage PictureBuffers::image(QSize size, qsizetype bytesPerLine, int rows, QImage::Format format) {
    if (size.isEmpty() || rows < size.height() || bytesPerLine < qsizetype(size.width()) * 4)
        return {};
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 404 bytes by 3
    // rows is 1212, which becomes 1216.
    const size_t bytes =
        (size_t(bytesPerLine) * size_t(rows) + kAlignment - 1) / kAlignment * kAlignment;
    void* block = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (bytes != blockBytes_) {
            // Pictures of another size from now on: the blocks kept fit none of them.
            for (void* old : kept_)
                std::free(old);
            kept_.clear();
            blockBytes_ = bytes;
        } else if (!kept_.empty()) {
            block = kept_.back();
            kept_.pop_back();
        }
    }
    if (!block)
        block = std::aligned_alloc(kAlignment, bytes);
    if (!block)
        return {};
    auto* lent = new Lent{shared_from_this(), block, bytes};
    QImage image(static_cast<uchar*>(block), size.width(), size.height(), bytesPerLine, format,
                 &PictureBuffers::giveBack, lent);
    // A null image has not taken on the clean-up, so the block and its Lent are handed back here
    // or they would leak.
    if (image.isNull())
        giveBack(lent);
    return image;
}

void PictureBuffers::giveBack(void* info) {
    // The Lent dies after put() has returned and released the mutex; its owner may be the last
    // reference, which destroys the pool.
    const std::unique_ptr<Lent> lent(static_cast<Lent*>(info));
    lent->owner->put(lent->block, lent->bytes);
}

void PictureBuffers::put(void* block, size_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        // With a limit of 20 MB and blocks of 8 MB, two are kept and a third is freed. A block
        // lent before a size change no longer matches and is freed too.
        if (!closed_ && bytes == blockBytes_ &&
            (kept_.empty() || qsizetype((kept_.size() + 1) * bytes) <= keptBytes_)) {
            kept_.push_back(block);
            return;
        }
    }
    std::free(block);
}

void PictureBuffers::close() {
    std::vector<void*> freed;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        freed.swap(kept_);
    }
    for (void* block : freed)
        std::free(block);
}

} // namespace FFmpeg
