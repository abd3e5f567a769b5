#include "platform/capture/X11ImageGrabber.h"

#include "core/ParallelBands.h"
#include "platform/capture/X11Connection.h"

#include <QtEndian>
#include <algorithm>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace {
// An image smaller than this share of its segment is copied out: a small grab kept for
// long must not hold a screen-sized segment.
constexpr size_t wrapShare = 2;
} // namespace

X11ImageGrabber::Pool::~Pool() {
    for (const Segment& segment : free)
        release(connection, segment);
}

void X11ImageGrabber::Pool::release(xcb_connection_t* connection, const Segment& segment) {
    // The segment was marked for removal when it was made: it goes away with the last
    // detach. The server has answered every grab into it, so it no longer writes there.
    xcb_shm_detach(connection, segment.xid);
    xcb_flush(connection);
    shmdt(segment.data);
}

void X11ImageGrabber::Pool::giveBack(const Segment& segment) {
    QMutexLocker lock(&mutex);
    if (free.size() < kept) {
        free.push_back(segment);
        return;
    }
    // Keep the larger ones: they are the expensive ones to fault in again.
    auto smallest = std::min_element(free.begin(), free.end(),
                                     [](const auto& a, const auto& b) { return a.size < b.size; });
    Segment dropped = segment;
    if (smallest->size < segment.size)
        std::swap(dropped, *smallest);
    lock.unlock();
    release(connection, dropped);
}

std::optional<X11ImageGrabber::Segment> X11ImageGrabber::Pool::take(size_t bytes) {
    QMutexLocker lock(&mutex);
    auto best = free.end();
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->size >= bytes && (best == free.end() || it->size < best->size))
            best = it;
    if (best == free.end())
        return std::nullopt;
    const Segment segment = *best;
    free.erase(best);
    return segment;
}

X11ImageGrabber::X11ImageGrabber(X11Connection* connection, Segments segments, size_t kept)
    : connection_(connection)
    , segments_(segments)
    , pool_(std::make_shared<Pool>()) {
    xcb_connection_t* c = connection_->get();
    pool_->connection = c;
    pool_->kept = kept;
    const xcb_setup_t* setup = xcb_get_setup(c);
    lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == connection_->screen()->root_depth)
            bitsPerPixel_ = it.data->bits_per_pixel;
    if (connection_->extensionPresent(&xcb_shm_id)) {
        auto version = xcbReply(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        shmUsable_ = version != nullptr;
    }
}

X11ImageGrabber::~X11ImageGrabber() = default;

X11ImageGrabber::Request&
X11ImageGrabber::Request::operator=(X11ImageGrabber::Request&& other) noexcept {
    if (this != &other) {
        if (grabber_)
            grabber_->drop(*this);
        grabber_ = std::exchange(other.grabber_, nullptr);
        rect_ = other.rect_;
        segment_ = std::exchange(other.segment_, std::nullopt);
        sequence_ = other.sequence_;
    }
    return *this;
}

X11ImageGrabber::Request::~Request() {
    if (grabber_)
        grabber_->drop(*this);
}

QImage X11ImageGrabber::grab(xcb_drawable_t drawable, const QRect& rect, uint8_t depth) {
    Request request = ask(drawable, rect, depth);
    return take(request);
}

X11ImageGrabber::Request X11ImageGrabber::ask(xcb_drawable_t drawable, const QRect& rect,
                                              uint8_t depth) {
    Request request;
    if (rect.isEmpty() || bitsPerPixel_ != 32 || depth < 24)
        return request;
    xcb_connection_t* c = connection_->get();
    QMutexLocker lock(&mutex_);
    if (shmUsable_) {
        const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
        request.segment_ = pool_->take(bytes);
        if (!request.segment_)
            request.segment_ = makeSegment(bytes);
        // A segment that could not be made while shared memory still works fails this grab;
        // one the server cannot attach falls back to a plain read, for good.
        if (!request.segment_ && shmUsable_)
            return request;
    }
    const auto x = int16_t(rect.x()), y = int16_t(rect.y());
    const auto width = uint16_t(rect.width()), height = uint16_t(rect.height());
    request.sequence_ =
        request.segment_
            ? xcb_shm_get_image(c, drawable, x, y, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                request.segment_->xid, 0)
                  .sequence
            : xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u)
                  .sequence;
    request.rect_ = rect;
    request.grabber_ = this;
    return request;
}

QImage X11ImageGrabber::take(Request& request) {
    if (!request.grabber_)
        return {};
    request.grabber_ = nullptr;
    return request.segment_ ? takeShared(request, true) : takePlain(request, true);
}

void X11ImageGrabber::drop(Request& request) {
    if (!request.grabber_)
        return;
    request.grabber_ = nullptr;
    if (request.segment_)
        takeShared(request, false);
    else
        takePlain(request, false);
}

std::optional<X11ImageGrabber::Segment> X11ImageGrabber::makeSegment(size_t bytes) {
    xcb_connection_t* c = connection_->get();
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0)
        return std::nullopt;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return std::nullopt;
    }
    Segment segment{xcb_generate_id(c), static_cast<uint8_t*>(address), bytes};
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment.xid, uint32_t(shmId), 0));
    // Once both sides are attached the segment can be marked for removal: it then goes
    // away with the last detach, also when this process ends abruptly.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        // A server on another machine cannot see our memory: fall back for good.
        free(error);
        shmdt(segment.data);
        shmUsable_ = false;
        return std::nullopt;
    }
    return segment;
}

QImage X11ImageGrabber::takeShared(Request& request, bool keep) {
    const Segment segment = *std::exchange(request.segment_, std::nullopt);
    const QRect rect = request.rect_;
    const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error = nullptr;
    auto reply =
        xcbReply(xcb_shm_get_image_reply(c, xcb_shm_get_image_cookie_t{request.sequence_}, &error));
    free(error);
    if (!reply || !keep) {
        // The server has written the segment (or never will): it can take the next grab.
        pool_->giveBack(segment);
        return {};
    }
    if (segments_ == Segments::copy || bytes * wrapShare < segment.size) {
        QImage image = toImage(segment.data, rect);
        pool_->giveBack(segment);
        return image;
    }
    makeOpaque(segment.data, rect);
    auto* loan = new Loan{pool_, segment};
    QImage image(
        segment.data, rect.width(), rect.height(), qsizetype(rect.width()) * 4,
        QImage::Format_RGB32,
        [](void* info) {
            auto* loan = static_cast<Loan*>(info);
            loan->pool->giveBack(loan->segment);
            delete loan;
        },
        loan);
    if (image.isNull()) { // the cleanup did not take the loan
        pool_->giveBack(segment);
        delete loan;
    }
    return image;
}

QImage X11ImageGrabber::takePlain(Request& request, bool keep) {
    const QRect rect = request.rect_;
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error = nullptr;
    auto reply =
        xcbReply(xcb_get_image_reply(c, xcb_get_image_cookie_t{request.sequence_}, &error));
    free(error);
    if (!reply || !keep ||
        xcb_get_image_data_length(reply.get()) < rect.width() * rect.height() * 4)
        return {};
    return toImage(xcb_get_image_data(reply.get()), rect);
}

void X11ImageGrabber::makeOpaque(uint8_t* data, const QRect& rect) const {
    // 32 bits per pixel, scanlines padded to 32 bits: rows are exactly width * 4 bytes.
    const qsizetype count = qsizetype(rect.width()) * rect.height();
    auto* pixels = reinterpret_cast<quint32*>(data);
    const bool native = lsbFirst_ && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // On the grabbing thread alone (a recording's capture thread): on a loaded machine,
    // waiting for pool threads to be scheduled costs more than the pass itself.
    if (native) {
        for (qsizetype i = 0; i < count; ++i)
            pixels[i] |= 0xff000000u;
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 v = lsbFirst_ ? qFromLittleEndian<quint32>(data + i * 4)
                                    : qFromBigEndian<quint32>(data + i * 4);
        pixels[i] = v | 0xff000000u;
    }
}

QImage X11ImageGrabber::toImage(const uint8_t* data, const QRect& rect) const {
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qsizetype rowBytes = qsizetype(rect.width()) * 4;
    const bool native = lsbFirst_ && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool lsbFirst = lsbFirst_;
    const int width = rect.width();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // A screen's worth is copied in bands on several threads: the copy stays a small part
    // of the grab.
    ParallelBands::run(rect.height(), std::max(1, (1 << 20) / std::max(1, width)),
                       [=](qsizetype begin, qsizetype end) {
                           for (qsizetype y = begin; y < end; ++y) {
                               auto* out = reinterpret_cast<quint32*>(bits + y * stride);
                               const uint8_t* in = data + y * rowBytes;
                               if (native) {
                                   memcpy(out, in, size_t(rowBytes));
                                   for (int x = 0; x < width; ++x)
                                       out[x] |= 0xff000000u;
                                   continue;
                               }
                               for (int x = 0; x < width; ++x) {
                                   const quint32 v = lsbFirst
                                                         ? qFromLittleEndian<quint32>(in + x * 4)
                                                         : qFromBigEndian<quint32>(in + x * 4);
                                   out[x] = v | 0xff000000u;
                               }
                           }
                       });
    return image;
}
