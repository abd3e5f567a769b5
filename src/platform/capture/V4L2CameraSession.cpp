/*
 * Reads a V4L2 camera through libavformat, decodes it and hands timed RGB32 pictures to one
 * handler. start() opens the device on the caller's thread, so errors reach the caller as
 * exceptions, then gives the open input to a reader thread that runs run() and closes it. stop()
 * raises stopping_, joins that thread and clears the state. The mutex guards the handler, the
 * device path and the thread object, while the two atomic flags are read without it. The reader
 * can also end by itself, which clears running_ but leaves a finished thread for the next stop()
 * to join.
 */
#include "platform/capture/V4L2CameraSession.h"

#include "platform/clock/HostClock.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <QFileInfo>
#include <QMutexLocker>
#include <chrono>
#include <cmath>

namespace {

// libavformat calls this during blocking work; a nonzero result makes it give up. The flag is a
// member of the session, which joins the reader before it is destroyed, so the pointer outlives
// the input.
int interruptWhenStopping(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

const QString kDeniedDetail = QStringLiteral(
    "Vistrel may not open %1. Add your user to the “video” group, then log in again.");

// Opens the device with the first format it accepts. Throws CameraError.
AVFormatContext* openDevice(const QString& device, std::atomic<bool>* stopping) {
    avdevice_register_all();
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    if (!v4l2)
        throw CameraError(CameraError::Kind::failed,
                          QStringLiteral("Camera input is missing from this system."));
    if (!QFileInfo::exists(device))
        throw CameraError(CameraError::Kind::notFound, QStringLiteral("No camera found"));
    const QByteArray name = device.toUtf8();
    int last = 0;
    for (const char* format : {"mjpeg", "yuyv422", ""}) {
        AVDictionary* options = nullptr;
        if (*format) {
            av_dict_set(&options, "input_format", format, 0);
            av_dict_set(&options, "video_size", "1280x720", 0);
            av_dict_set(&options, "framerate", "30", 0);
        }
        AVFormatContext* input = avformat_alloc_context();
        // Set before opening, so that the open itself can be interrupted too.
        input->interrupt_callback = {interruptWhenStopping, stopping};
        // On failure this frees the context and nulls the pointer, so the error paths have nothing
        // to close.
        last = avformat_open_input(&input, name.constData(), v4l2, &options);
        // Opening leaves the options it did not use in the dictionary, so it is freed on each pass
        // whatever the result.
        av_dict_free(&options);
        if (last >= 0) {
            // run() reads streams[0] without checking, so an input without streams must not be
            // returned.
            if (input->nb_streams > 0)
                return input;
            avformat_close_input(&input);
            continue;
        }
        if (last == AVERROR(EACCES) || last == AVERROR(ENOENT) || last == AVERROR(EBUSY))
            break; // another format would not help
    }
    if (last == AVERROR(EACCES))
        throw CameraError(CameraError::Kind::accessDenied, kDeniedDetail.arg(device));
    if (last == AVERROR(ENOENT))
        throw CameraError(CameraError::Kind::notFound, QStringLiteral("No camera found"));
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(last, text, sizeof text);
    throw CameraError(CameraError::Kind::failed,
                      QStringLiteral("Couldn't open the camera: %1").arg(QString::fromUtf8(text)));
}

} // namespace

std::unique_ptr<CameraSession> CameraSession::create() {
    return std::make_unique<V4L2CameraSession>();
}

V4L2CameraSession::~V4L2CameraSession() {
    stop();
}

void V4L2CameraSession::start(const QString& device) {
    // Links are resolved so that a by-id link and the /dev/videoN it points at count as the same
    // device below. A dangling link resolves to an empty path; the open then uses the given name
    // and reports that no camera was found.
    const QString path =
        QFileInfo(device).isSymLink() ? QFileInfo(device).canonicalFilePath() : device;
    {
        QMutexLocker lock(&mutex_);
        if (running_ && device_ == path)
            return;
    }
    // Called without the lock, because stop() takes it. It also joins a reader that ended by
    // itself: assigning to a std::thread that is still joinable would terminate the program.
    stop();
    QMutexLocker lock(&mutex_);
    // stop() left this true, and the interrupt callback would abort the open at once.
    stopping_ = false;
    AVFormatContext* input = openDevice(path.isEmpty() ? device : path, &stopping_);
    device_ = path;
    // Set before the thread exists; set afterwards, it could overwrite the false of a reader that
    // failed at once.
    running_ = true;
    thread_ = std::thread([this, input] { run(input); });
}

void V4L2CameraSession::stop() {
    std::thread thread;
    {
        QMutexLocker lock(&mutex_);
        stopping_ = true;
        // The thread is taken out under the lock but joined outside it: the reader needs the mutex
        // in deliver(), so joining while holding it would deadlock. A later call finds nothing to
        // join.
        thread = std::move(thread_);
    }
    if (thread.joinable())
        thread.join();
    QMutexLocker lock(&mutex_);
    running_ = false;
    device_.clear();
}

bool V4L2CameraSession::isRunning() const {
    return running_;
}

void V4L2CameraSession::setFrameHandler(FrameHandler handler) {
    QMutexLocker lock(&mutex_);
    handler_ = std::move(handler);
}

void V4L2CameraSession::deliver(const CameraFrame& frame) {
    FrameHandler handler;
    {
        QMutexLocker lock(&mutex_);
        // Calling a copy without the lock lets the handler replace itself through
        // setFrameHandler(). A frame already on its way may still reach the old handler after a
        // change.
        handler = handler_;
    }
    if (handler)
        handler(frame);
}

void V4L2CameraSession::run(AVFormatContext* input) {
    const AVStream* stream = input->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        running_ = false;
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    const double base = av_q2d(stream->time_base);
    while (!stopping_) {
        const int read = av_read_frame(input, packet);
        // No picture is ready yet. The short sleep avoids a busy loop and returns to the stopping_
        // check.
        if (read == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (read < 0)
            break; // unplugged, or stopping
        // Taken before decoding, so that decoding time does not count towards the picture's age.
        const double readTime = HostClock::now();
        // The driver stamps buffers on CLOCK_MONOTONIC, HostClock's clock. libavdevice passes
        // such a stamp on, or (its default) turns it into wall-clock time; then only the
        // buffer's age at reading is used, as the wall clock can jump. A stamp on neither
        // clock, or an implausible age, gives the read time.
        double hostTime = readTime;
        if (packet->pts != AV_NOPTS_VALUE) {
            // With a read time of 100.00, a stamp of 99.97 is used as it is. A wall-clock stamp is
            // far larger than the read time; if it is 0.03 s old by the wall clock, the result is
            // again 99.97.
            const double stamp = double(packet->pts) * base;
            const double wallAge = double(av_gettime()) * 1e-6 - stamp;
            if (stamp <= readTime && readTime - stamp < 1.0)
                hostTime = stamp;
            else if (wallAge >= 0 && wallAge < 1.0)
                hostTime = readTime - wallAge;
        }
        // A packet the decoder refuses is skipped and reading goes on; one it accepts may give no
        // picture or several.
        if (avcodec_send_packet(decoder, packet) >= 0) {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                // Reuses the scaler while size and pixel format stay the same and replaces it when
                // they change. BGRA byte order is how RGB32 lies in memory on little-endian
                // machines.
                sws = sws_getCachedContext(
                    sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (sws) {
                    try {
                        deliver({FFmpeg::scaledImage(sws, frame, QSize(frame->width, frame->height),
                                                     QImage::Format_RGB32),
                                 hostTime});
                    } catch (const MediaError&) {
                        // Out of memory for this picture: the camera goes on with the next.
                    }
                }
                av_frame_unref(frame);
            }
        }
        av_packet_unref(packet);
    }
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    // Cleared last, so isRunning() stays true until the device is closed.
    running_ = false;
}
