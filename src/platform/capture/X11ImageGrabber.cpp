#include "platform/capture/X11ImageGrabber.h"

#include "platform/capture/X11Connection.h"

#include <QtEndian>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

X11ImageGrabber::X11ImageGrabber(X11Connection* connection)
    : connection_(connection) {
    xcb_connection_t* c = connection_->get();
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

X11ImageGrabber::~X11ImageGrabber() {
    releaseSegment();
}

QImage X11ImageGrabber::grab(xcb_drawable_t drawable, const QRect& rect, uint8_t depth) {
    if (rect.isEmpty() || bitsPerPixel_ != 32 || depth < 24)
        return {};
    QMutexLocker lock(&mutex_);
    if (shmUsable_) {
        QImage image = grabShared(drawable, rect);
        if (!image.isNull() || shmUsable_)
            return image;
    }
    return grabPlain(drawable, rect);
}

bool X11ImageGrabber::ensureSegment(size_t bytes) {
    if (shmData_ && shmSize_ >= bytes)
        return true;
    releaseSegment();
    xcb_connection_t* c = connection_->get();
    shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId_ < 0)
        return false;
    void* address = shmat(shmId_, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId_, IPC_RMID, nullptr);
        shmId_ = -1;
        return false;
    }
    shmData_ = static_cast<uint8_t*>(address);
    shmSize_ = bytes;
    segment_ = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment_, uint32_t(shmId_), 0));
    // Once both sides are attached the segment can be marked for removal: it then goes
    // away with the last detach, also when this process ends abruptly.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (error) {
        // A server on another machine cannot see our memory: fall back for good.
        free(error);
        shmdt(shmData_);
        shmData_ = nullptr;
        shmSize_ = 0;
        segment_ = 0;
        shmUsable_ = false;
        return false;
    }
    return true;
}

void X11ImageGrabber::releaseSegment() {
    if (!shmData_)
        return;
    if (segment_)
        xcb_shm_detach(connection_->get(), segment_);
    connection_->sync();
    shmdt(shmData_);
    shmData_ = nullptr;
    shmSize_ = 0;
    segment_ = 0;
}

QImage X11ImageGrabber::grabShared(xcb_drawable_t drawable, const QRect& rect) {
    const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
    if (!ensureSegment(bytes))
        return {};
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error = nullptr;
    auto reply = xcbReply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                          uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    free(error);
    if (!reply)
        return {};
    return toImage(shmData_, rect);
}

QImage X11ImageGrabber::grabPlain(xcb_drawable_t drawable, const QRect& rect) {
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error = nullptr;
    auto reply = xcbReply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        &error));
    free(error);
    if (!reply || xcb_get_image_data_length(reply.get()) < rect.width() * rect.height() * 4)
        return {};
    return toImage(xcb_get_image_data(reply.get()), rect);
}

QImage X11ImageGrabber::toImage(const uint8_t* data, const QRect& rect) const {
    // 32 bits per pixel, scanlines padded to 32 bits: rows are exactly width * 4 bytes.
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qsizetype rowBytes = qsizetype(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y) {
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        const uint8_t* in = data + y * rowBytes;
        if (lsbFirst_ && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            memcpy(out, in, size_t(rowBytes));
            for (int x = 0; x < rect.width(); ++x)
                out[x] |= 0xff000000u;
        } else {
            for (int x = 0; x < rect.width(); ++x) {
                const quint32 v = lsbFirst_ ? qFromLittleEndian<quint32>(in + x * 4)
                                            : qFromBigEndian<quint32>(in + x * 4);
                out[x] = v | 0xff000000u;
            }
        }
    }
    return image;
}
