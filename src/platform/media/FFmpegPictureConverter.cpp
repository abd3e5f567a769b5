#include "platform/media/FFmpegPictureConverter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFuture>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <cstring>

namespace FFmpeg {

namespace {

// Rows of source above and below a band: more than the bicubic chroma filter reaches
// (four source rows either way when halving), so a band's own rows come out as they do in
// one pass over the whole picture.
constexpr int kMargin = 16;
// A band shorter than this is not worth a thread of its own.
constexpr int kLeastBandRows = 128;
constexpr int kMostBands = 4;

// One plane of whole pixels, red, green and blue: a band of it starts at a row's address.
bool isPackedRgb(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
           !(descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_PLANAR |
                                  AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL));
}

} // namespace

PictureConverter::PictureConverter(QSize size)
    : size_(size) {
    pool_.setMaxThreadCount(kMostBands - 1);
    pool_.setExpiryTimeout(5000);
}

PictureConverter::~PictureConverter() {
    pool_.waitForDone();
    sws_freeContext(whole_);
    for (Slice& slice : slices_)
        sws_freeContext(slice.sws);
}

std::vector<PictureConverter::Band> PictureConverter::bands(int height, int count) {
    count = std::clamp(std::min(count, height / kLeastBandRows), 1, kMostBands);
    if (count == 1)
        return {Band{0, height, 0, 0}};
    const int step = (height / count + 15) & ~15;
    std::vector<Band> result;
    for (int top = 0; top < height; top += step) {
        Band band;
        band.top = top;
        band.rows = std::min(step, height - top);
        band.above = std::min(kMargin, top);
        band.below = std::min(kMargin, height - top - band.rows);
        result.push_back(band);
    }
    return result;
}

void PictureConverter::setColours(SwsContext* sws, const AVFrame* frame) {
    const int* source =
        sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(sws, source, frame->color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
}

void PictureConverter::prepare(const AVFrame* frame) {
    const QSize source(frame->width, frame->height);
    if (frame->format == sourceFormat_ && source == sourceSize_)
        return;
    for (Slice& slice : slices_)
        sws_freeContext(slice.sws);
    slices_.clear();
    sourceFormat_ = -1;
    const auto format = static_cast<AVPixelFormat>(frame->format);
    // A picture of packed pixels at the video's own size (what the movie writer is handed)
    // is converted in bands side by side; any other in one pass.
    const std::vector<Band> bands =
        source == size_ && isPackedRgb(format)
            ? PictureConverter::bands(size_.height(), QThread::idealThreadCount())
            : std::vector<Band>{};
    if (bands.size() > 1) {
        for (const Band& band : bands) {
            Slice slice;
            slice.band = band;
            const int rows = band.above + band.rows + band.below;
            slice.sws = sws_getContext(size_.width(), rows, format, size_.width(), rows,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!slice.sws) {
                slices_.push_back(std::move(slice));
                throw MediaError(QStringLiteral("Unsupported video frame format"));
            }
            slice.scratch = makeFrame();
            slice.scratch->format = AV_PIX_FMT_YUV420P;
            slice.scratch->width = size_.width();
            slice.scratch->height = rows;
            const int rc = av_frame_get_buffer(slice.scratch.get(), 0);
            slices_.push_back(std::move(slice));
            check(rc, "Out of memory");
        }
    }
    sourceFormat_ = frame->format;
    sourceSize_ = source;
}

int PictureConverter::convertSlice(Slice& slice, const AVFrame* frame, AVFrame* yuv) {
    const Band& band = slice.band;
    // The source rows of the band and its margins (one plane of packed pixels).
    const uint8_t* source[4] = {frame->data[0] +
                                ptrdiff_t(band.top - band.above) * frame->linesize[0]};
    AVFrame* scratch = slice.scratch.get();
    const int rows = band.above + band.rows + band.below;
    const int rc =
        sws_scale(slice.sws, source, frame->linesize, 0, rows, scratch->data, scratch->linesize);
    if (rc < 0)
        return rc;
    // Only the band's own rows go into the picture: the margins belong to its neighbours.
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int width = plane == 0 ? yuv->width : (yuv->width + 1) >> 1;
        const int from = band.above >> shift, to = band.top >> shift;
        const int count = plane == 0 ? band.rows : (band.rows + 1) >> 1;
        for (int y = 0; y < count; ++y)
            std::memcpy(yuv->data[plane] + ptrdiff_t(to + y) * yuv->linesize[plane],
                        scratch->data[plane] + ptrdiff_t(from + y) * scratch->linesize[plane],
                        width);
    }
    return 0;
}

void PictureConverter::convert(const AVFrame* frame, AVFrame* yuv) {
    prepare(frame);
    if (slices_.empty()) {
        const auto format = static_cast<AVPixelFormat>(frame->format);
        whole_ = sws_getCachedContext(whole_, frame->width, frame->height, format, size_.width(),
                                      size_.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                      nullptr, nullptr);
        if (!whole_)
            throw MediaError(QStringLiteral("Unsupported video frame format"));
        setColours(whole_, frame);
        sws_scale(whole_, frame->data, frame->linesize, 0, frame->height, yuv->data, yuv->linesize);
        return;
    }
    for (Slice& slice : slices_)
        setColours(slice.sws, frame);
    // The first band on this thread, the others on the converter's own few threads.
    std::vector<QFuture<int>> others;
    for (size_t i = 1; i < slices_.size(); ++i)
        others.push_back(QtConcurrent::run(
            &pool_, [this, i, frame, yuv] { return convertSlice(slices_[i], frame, yuv); }));
    int rc = convertSlice(slices_[0], frame, yuv);
    for (QFuture<int>& other : others)
        rc = std::min(rc, other.result());
    check(rc, "Video conversion failed");
}

} // namespace FFmpeg
