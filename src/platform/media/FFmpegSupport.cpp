/*
 * Wraps FFmpeg's C interface in owning pointers and turns its error codes into MediaError. Reading
 * goes through openInput(), which checks and opens the file itself and feeds the demuxer from that
 * descriptor through its own read and seek callbacks; closeInput() takes that arrangement apart
 * again. Writing goes in steps: makeOutput() sets up a muxer, the caller adds streams,
 * openOutputFile() opens the file, and the caller then writes header, packets and trailer. The
 * remaining helpers carry rotation to and from streams, compare decoded pictures and copy or scale
 * them into QImage.
 */
#include "platform/media/FFmpegSupport.h"

#include "platform/media/FFmpegPictureBuffers.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace FFmpeg {

namespace {
// Containers of recordings, GIFs and the audio files a user may add; no playlist,
// concatenation or network formats, which could make FFmpeg open other files or URLs.
constexpr const char* kDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,gif,matroska,webm,avi,wav,mp3,aac,"
                                  "flac,ogg,caf";

// The path is made absolute first, so "a.mov" becomes "file:" plus the current directory and
// "/a.mov".
QByteArray fileUrl(const QString& path) {
    // The `file:` prefix makes FFmpeg take the rest as a plain path, whatever it contains.
    return "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
}
} // namespace

// Never returns null, so callers can fill in the fields at once. The frame has no sample or pixel
// buffers yet; format and dimensions must be set before av_frame_get_buffer().
FramePtr makeFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw MediaError(QStringLiteral("Out of memory"));
    return frame;
}

PacketPtr makePacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw MediaError(QStringLiteral("Out of memory"));
    return packet;
}

QString errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Codes of zero and above pass through, so a call that returns a count can be checked and used in
// one expression, as the segment writer does with swr_convert().
int check(int code, const char* what) {
    if (code < 0)
        throw MediaError(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), errorText(code)));
    return code;
}

void quietLogging() {
    // FFmpeg's own notes would go to standard error of the application and of the
    // command-line modes; failures reach callers as exceptions instead.
    static std::once_flag once;
    // The level is global to the process, so setting it once is enough however many threads open
    // files. Messages at error level and above still get through.
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

namespace {

constexpr int kReadBuffer = 1 << 16;

// Read callback for the AVIOContext made in openInput(). The descriptor travels inside the opaque
// pointer itself, so there is no separate object to free.
int readFile(void* opaque, uint8_t* buffer, int size) {
    const int fd = int(reinterpret_cast<intptr_t>(opaque));
    while (true) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n > 0)
            return int(n);
        // FFmpeg expects end of file as AVERROR_EOF, not as a count of zero.
        if (n == 0)
            return AVERROR_EOF;
        // A read interrupted by a signal is tried again; any other error ends up as a negative
        // FFmpeg code.
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    const int fd = int(reinterpret_cast<intptr_t>(opaque));
    // AVSEEK_SIZE asks for the file's size and must not move the position.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek(), so it is masked off, leaving
    // SEEK_SET, SEEK_CUR or SEEK_END.
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// A descriptor of the regular file at `path`, opened without waiting for a FIFO's writer
// or a device. Throws MediaError for anything else.
int openRegularFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw MediaError(
            QStringLiteral("Could not open %1: %2")
                .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    // The type is checked on the open descriptor rather than on the path, so the file tested is
    // the one read later, even if the path is replaced in between.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw MediaError(QStringLiteral("Could not open %1: not a regular file")
                             .arg(QFileInfo(path).fileName()));
    }
    return fd;
}

} // namespace

// Undoes openInput(). avformat_close_input() leaves a custom reader alone, so its buffer, its
// context and the descriptor are released here.
void closeInput(AVFormatContext* c) {
    if (!c)
        return;
    // Fetched before the context is closed, because `c` is gone afterwards.
    AVIOContext* io = (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
    avformat_close_input(&c);
    if (io) {
        ::close(int(reinterpret_cast<intptr_t>(io->opaque)));
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

// Until the InputPtr takes over, the descriptor, buffer, reader and context are released by hand
// on each failure path.
InputPtr openInput(const QString& path) {
    quietLogging();
    const int fd = openRegularFile(path);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBuffer));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kReadBuffer, 0, reinterpret_cast<void*>(intptr_t(fd)),
                                    readFile, nullptr, seekFile)
               : nullptr;
    AVFormatContext* raw = io ? avformat_alloc_context() : nullptr;
    // Covers a failure of any of the three allocations. The buffer belongs to the reader once that
    // exists, so it is freed through one or the other, never both.
    if (!raw) {
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        ::close(fd);
        throw MediaError(QStringLiteral("Out of memory"));
    }
    // The demuxer reads the checked descriptor; the name only helps it tell formats apart.
    raw->pb = io;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    // On success `raw` stays set and ready for use. Options FFmpeg didn't consume remain in the
    // dictionary, which is why it is freed in either case.
    const int rc = avformat_open_input(&raw, fileUrl(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // A failed open frees the context but leaves the custom reader to its owner.
        ::close(fd);
        // Freed through the reader and not through `buffer`, since FFmpeg may have replaced the
        // original buffer while probing.
        av_freep(&io->buffer);
        avio_context_free(&io);
        throw MediaError(
            QStringLiteral("Could not open %1: %2").arg(QFileInfo(path).fileName(), errorText(rc)));
    }
    InputPtr input(raw);
    // Reads ahead to fill in stream details the header may lack. A throw here is covered by
    // `input`, which already owns the context.
    check(avformat_find_stream_info(input.get(), nullptr), "Could not read the media file");
    return input;
}

// `index` must be a valid stream of `input`; it isn't checked. A `threads` of 0 lets FFmpeg choose
// the number.
CodecPtr openDecoder(AVFormatContext* input, int index, int threads) {
    const AVStream* stream = input->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw MediaError(QStringLiteral("No decoder for this media format"));
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        throw MediaError(QStringLiteral("Out of memory"));
    check(avcodec_parameters_to_context(decoder.get(), stream->codecpar), "Decoder setup failed");
    // Tells the decoder the unit of the packets' time stamps; the codec parameters copied above
    // don't include it.
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = threads;
    check(avcodec_open2(decoder.get(), codec, nullptr), "Could not open the decoder");
    return decoder;
}

// Returns the clockwise turn as 0, 90, 180 or 270; a missing or degenerate matrix counts as 0.
int displayRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(theta))
        return 0;
    const int quarter = static_cast<int>(std::lround(theta / 90.0));
    // Brings negative turns into range: an angle of -90 gives quarter -1, then (-1 + 4) % 4 = 3,
    // so 270.
    return ((quarter % 4) + 4) % 4 * 90;
}

void setDisplayRotation(AVStream* stream, int clockwiseDegrees) {
    // Without a matrix displayRotation() reads 0, so whole turns need no side data.
    if (clockwiseDegrees % 360 == 0)
        return;
    uint8_t* matrix =
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9);
    if (!matrix)
        throw MediaError(QStringLiteral("Out of memory"));
    // av_display_rotation_set() takes the angle with the opposite sign of what
    // av_display_rotation_get() returns; this is the inverse of displayRotation().
    av_display_rotation_set(reinterpret_cast<int32_t*>(matrix), clockwiseDegrees);
}

// Writes no trailer, and the result of closing is lost. A caller that must know whether the last
// bytes were written closes `pb` first, as the segment writer's finish() does; avio_closep() then
// leaves it null and it isn't closed twice.
void OutputDeleter::operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE))
        avio_closep(&c->pb);
    avformat_free_context(c);
}

// Nothing is opened on disk yet; that is left to openOutputFile(), after the streams have been set
// up.
OutputPtr makeOutput(const char* formatName, const QString& path) {
    quietLogging();
    AVFormatContext* raw = nullptr;
    const QByteArray url = fileUrl(path);
    check(avformat_alloc_output_context2(&raw, nullptr, formatName, url.constData()),
          "Could not create the output");
    OutputPtr output(raw);
    check(av_opt_set(output.get(), "protocol_whitelist", "file", 0), "Output setup failed");
    return output;
}

// Replaces whatever file is at `path`. With O_EXCL the open fails if something reappears there
// after the unlink, and the mode is set at creation, so the file is at no moment readable by
// others.
void createPrivateFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw MediaError(
            QStringLiteral("Could not create %1: %2")
                .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
}

void openOutputFile(AVFormatContext* output, const QString& path) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int rc =
        avio_open2(&output->pb, fileUrl(path).constData(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        throw MediaError(QStringLiteral("Could not create %1: %2")
                             .arg(QFileInfo(path).fileName(), errorText(rc)));
}

// Errs towards false: pictures whose layout can't be compared byte by byte count as different.
bool samePicture(const AVFrame* a, const AVFrame* b) {
    if (a->width != b->width || a->height != b->height || a->format != b->format ||
        a->colorspace != b->colorspace || a->color_range != b->color_range)
        return false;
    const auto format = static_cast<AVPixelFormat>(a->format);
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
    if (!layout || (layout->flags &
                    (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    for (int plane = 0; plane < 4 && a->data[plane]; ++plane) {
        // Only the bytes that hold pixels are compared; the padding up to linesize may differ
        // between equal pictures.
        const int bytes = av_image_get_linesize(format, a->width, plane);
        if (bytes <= 0 || !b->data[plane])
            return false;
        // Both frames share this plane's memory, so there is nothing to compare.
        if (a->data[plane] == b->data[plane] && a->linesize[plane] == b->linesize[plane])
            continue;
        const int shift = plane == 1 || plane == 2 ? layout->log2_chroma_h : 0;
        // Shifting the negated height rounds up: with 5 rows and a shift of 1, -5 >> 1 is -3, so 3
        // chroma rows.
        const int rows = -((-a->height) >> shift); // rounded up
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(a->data[plane] + ptrdiff_t(y) * a->linesize[plane],
                            b->data[plane] + ptrdiff_t(y) * b->linesize[plane], size_t(bytes)))
                return false;
    }
    return true;
}

// `frame` must hold packed 4-byte BGRA, which is how Format_ARGB32 lies in memory on a
// little-endian machine. Rows are copied singly because the strides may differ.
QImage imageFromBgra(const AVFrame* frame) {
    QImage image(frame->width, frame->height, QImage::Format_ARGB32);
    if (image.isNull())
        throw MediaError(QStringLiteral("Out of memory"));
    const qsizetype rowBytes = qsizetype(frame->width) * 4;
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(image.scanLine(y), frame->data[0] + qsizetype(y) * frame->linesize[0],
                    static_cast<size_t>(rowBytes));
    return image;
}

// `scaler` must already be set up for this frame and for output of `size` in a 4-byte pixel format
// matching `format`.
QImage scaledImage(SwsContext* scaler, const AVFrame* frame, QSize size, QImage::Format format,
                   PictureBuffers* buffers) {
    // The scaler writes whole blocks of 16 pixels, past the end of a row whose width is not
    // a multiple of 16: such rows are padded, with a spare row below the last one, and the
    // picture is cut out afterwards (a pooled picture is the cut-out over its padded rows).
    const int paddedWidth = (size.width() + 15) & ~15;
    // A width of 1918 is padded to 1920 and gets the spare row; 1920 stays as it is and needs no
    // cutting out.
    const bool padded = paddedWidth != size.width();
    const int rows = size.height() + (padded ? 1 : 0);
    QImage image = buffers ? buffers->image(size, qsizetype(paddedWidth) * 4, rows, format)
                           : QImage(paddedWidth, rows, format);
    if (image.isNull())
        throw MediaError(QStringLiteral("Out of memory"));
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return padded && !buffers ? image.copy(QRect(QPoint(0, 0), size)) : image;
}

} // namespace FFmpeg
