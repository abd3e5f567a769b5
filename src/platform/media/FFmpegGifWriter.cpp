// GifWriter over libavfilter (palettegen, paletteuse) and FFmpeg's GIF encoder and muxer.
#include "platform/media/GifWriter.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/OutputFile.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace {

// Freeing a graph also frees the filter contexts created in it, so the raw AVFilterContext
// pointers kept elsewhere live only as long as their graph.
struct GraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphDeleter>;

// The returned context belongs to `graph`. Empty `args` are passed as null, which leaves the
// filter on its default options.
AVFilterContext* addFilter(AVFilterGraph* graph, const char* name, const char* label,
                           const QByteArray& args = {}) {
    AVFilterContext* filter = nullptr;
    FFmpeg::check(avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), label,
                                               args.isEmpty() ? nullptr : args.constData(), nullptr,
                                               graph),
                  "GIF filter setup failed");
    return filter;
}

// For 320x240 this starts "video_size=320x240". The time base makes one timestamp tick a hundredth
// of a second, the unit GIF delays are stored in.
QByteArray bufferArgs(QSize size) {
    return QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
        .arg(size.width())
        .arg(size.height())
        .arg(int(AV_PIX_FMT_BGRA))
        .toLatin1();
}

// Works in two passes over two filter graphs. addPaletteSample() feeds the first, begin() turns it
// into a palette and sets up the second with the encoder, addFrame() maps and encodes pictures,
// and finish() flushes everything. The calls must come in that order, since each stage uses
// objects the one before has set up.
class FFmpegGifWriter final : public GifWriter {
public:
    explicit FFmpegGifWriter(QSize size)
        : size_(size)
        , packet_(FFmpeg::makePacket()) {
        if (size.isEmpty())
            throw MediaError(QStringLiteral("Invalid GIF size"));
        // The palette graph is ready as soon as the object exists, so samples can be pushed before
        // any destination is known.
        paletteGraph_.reset(avfilter_graph_alloc());
        if (!paletteGraph_)
            throw MediaError(QStringLiteral("Out of memory"));
        paletteSource_ = addFilter(paletteGraph_.get(), "buffer", "in", bufferArgs(size));
        AVFilterContext* gen = addFilter(paletteGraph_.get(), "palettegen", "palettegen");
        paletteSink_ = addFilter(paletteGraph_.get(), "buffersink", "out");
        FFmpeg::check(avfilter_link(paletteSource_, 0, gen, 0), "GIF filter setup failed");
        FFmpeg::check(avfilter_link(gen, 0, paletteSink_, 0), "GIF filter setup failed");
        FFmpeg::check(avfilter_graph_config(paletteGraph_.get(), nullptr),
                      "GIF filter setup failed");
    }

    // The sample's number serves as its timestamp: palettegen gathers colours, so only a rising
    // order matters here, not real time. The count also tells makePalette() whether there was any
    // input.
    void addPaletteSample(const QImage& image) override { push(paletteSource_, image, samples_++); }

    // The palette comes first because the mapping graph needs its size and format. With no samples
    // this throws before an output file is set up.
    void begin(const QString& destination) override {
        FFmpeg::FramePtr palette = makePalette();
        setUpMapping(palette.get());
        setUpEncoder(destination);
    }

    // `delay` is in hundredths of a second. A frame starts at the sum of the delays before it:
    // delays of 10, 5 and 20 give timestamps 0, 10 and 15, and the last 20 is kept for finish().
    void addFrame(const QImage& image, int delay) override {
        push(mapSource_, image, elapsed_);
        elapsed_ += delay;
        lastDelay_ = delay;
        drain();
    }

    void finish() override {
        // A null frame marks the end of input, which makes paletteuse release any picture it still
        // holds. The encoder is flushed only after those pictures have reached it.
        FFmpeg::check(av_buffersrc_add_frame(mapSource_, nullptr), "GIF encoding failed");
        drain();
        FFmpeg::check(avcodec_send_frame(encoder_.get(), nullptr), "GIF encoding failed");
        writePackets();
        // The last frame has no successor to measure its delay against.
        av_opt_set_int(output_->priv_data, "final_delay", lastDelay_, 0);
        // The GIF muxer holds back its latest packet until it knows the delay, and writes it here,
        // so `final_delay` has to be set by now.
        FFmpeg::check(av_write_trailer(output_.get()), "GIF encoding failed");
        // Closing flushes buffered bytes and can still fail, so it is checked before commit(). Any
        // error up to here throws and leaves the commit undone.
        FFmpeg::check(avio_closep(&output_->pb), "GIF encoding failed");
        file_->commit();
    }

private:
    // Fits `image` to the fixed size and pixel format the graphs were configured with. A picture
    // of another shape is stretched, not cropped or padded.
    void push(AVFilterContext* source, const QImage& image, int64_t pts) {
        QImage frameImage = image.size() == size_ ? image
                                                  : image.scaled(size_, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
        // On a little-endian machine both formats already lie in memory as BGRA: the pixel
        // 0xFF102030 is stored as 30 20 10 FF. Others, premultiplied ones included, are converted.
        if (frameImage.format() != QImage::Format_ARGB32 &&
            frameImage.format() != QImage::Format_RGB32)
            frameImage = frameImage.convertToFormat(QImage::Format_ARGB32);
        auto frame = FFmpeg::makeFrame();
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = size_.width();
        frame->height = size_.height();
        frame->pts = pts;
        // constBits() avoids a deep copy of a shared image; the cast merely satisfies the field's
        // type. `frameImage` must stay alive until the source has taken its copy.
        frame->data[0] = const_cast<uint8_t*>(frameImage.constBits());
        frame->linesize[0] = static_cast<int>(frameImage.bytesPerLine());
        // The frame does not own its pixels, so the source copies them.
        FFmpeg::check(av_buffersrc_add_frame_flags(source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF),
                      "GIF encoding failed");
        frame->data[0] = nullptr;
    }

    // Can run only once, as it ends the input of the palette graph and then frees it.
    FFmpeg::FramePtr makePalette() {
        if (samples_ == 0)
            throw MediaError(QStringLiteral("No frames for the GIF palette"));
        // palettegen emits its single picture only when its input has ended, so the sink has
        // nothing to give before this.
        FFmpeg::check(av_buffersrc_add_frame(paletteSource_, nullptr), "GIF palette failed");
        auto palette = FFmpeg::makeFrame();
        FFmpeg::check(av_buffersink_get_frame(paletteSink_, palette.get()), "GIF palette failed");
        // The palette holds its own reference to its pixels and outlives the graph. paletteSource_
        // and paletteSink_ do not, so no sample may be pushed from here on.
        paletteGraph_.reset();
        return palette;
    }

    void setUpMapping(AVFrame* palette) {
        mapGraph_.reset(avfilter_graph_alloc());
        if (!mapGraph_)
            throw MediaError(QStringLiteral("Out of memory"));
        mapSource_ = addFilter(mapGraph_.get(), "buffer", "in", bufferArgs(size_));
        // The palette is itself a small picture, so this source is described by the frame's own
        // values rather than by size_.
        AVFilterContext* paletteIn =
            addFilter(mapGraph_.get(), "buffer", "palette",
                      QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                          .arg(palette->width)
                          .arg(palette->height)
                          .arg(palette->format)
                          .toLatin1());
        AVFilterContext* use = addFilter(mapGraph_.get(), "paletteuse", "paletteuse");
        mapSink_ = addFilter(mapGraph_.get(), "buffersink", "out");
        FFmpeg::check(avfilter_link(mapSource_, 0, use, 0), "GIF filter setup failed");
        // Input 0 of paletteuse takes the pictures and input 1 the palette; the order is fixed by
        // the filter.
        FFmpeg::check(avfilter_link(paletteIn, 0, use, 1), "GIF filter setup failed");
        FFmpeg::check(avfilter_link(use, 0, mapSink_, 0), "GIF filter setup failed");
        FFmpeg::check(avfilter_graph_config(mapGraph_.get(), nullptr), "GIF filter setup failed");
        // Matches the first picture, which starts at 0 because elapsed_ does.
        palette->pts = 0;
        FFmpeg::check(av_buffersrc_add_frame(paletteIn, palette), "GIF palette failed");
        // Ending this input tells paletteuse that no other palette follows, so it goes on using
        // this one for all later pictures.
        FFmpeg::check(av_buffersrc_add_frame(paletteIn, nullptr), "GIF palette failed");
    }

    void setUpEncoder(const QString& destination) {
        file_ = std::make_unique<OutputFile>(destination);
        output_ = FFmpeg::makeOutput("gif", file_->temporaryPath());
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!codec)
            throw MediaError(QStringLiteral("The GIF encoder is not available"));
        encoder_.reset(avcodec_alloc_context3(codec));
        if (!encoder_)
            throw MediaError(QStringLiteral("Out of memory"));
        encoder_->width = size_.width();
        encoder_->height = size_.height();
        // One palette index per pixel, which is what paletteuse puts out.
        encoder_->pix_fmt = AV_PIX_FMT_PAL8;
        encoder_->time_base = AVRational{1, 100};
        FFmpeg::check(avcodec_open2(encoder_.get(), codec, nullptr), "Could not create GIF file.");
        stream_ = avformat_new_stream(output_.get(), nullptr);
        if (!stream_)
            throw MediaError(QStringLiteral("Out of memory"));
        // Copied after avcodec_open2(), since opening can still fill in encoder parameters.
        FFmpeg::check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()),
                      "GIF encoding failed");
        stream_->time_base = encoder_->time_base;
        FFmpeg::openOutputFile(output_.get(), file_->temporaryPath());
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "loop", 0, 0); // repeat forever
        // The result is checked only after the dictionary is freed, because check() may throw.
        // Writing the header may also change the stream's time base, hence the rescaling in
        // writePackets().
        const int rc = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        FFmpeg::check(rc, "Could not create GIF file.");
    }

    // Encodes every frame the palette mapping has finished so far.
    void drain() {
        auto frame = FFmpeg::makeFrame();
        while (true) {
            // EAGAIN means the filter needs more input, and EOF that it is finished; neither is an
            // error.
            const int rc = av_buffersink_get_frame(mapSink_, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            FFmpeg::check(rc, "GIF encoding failed");
            // Packets are collected after each frame, so the encoder has room for the next one.
            FFmpeg::check(avcodec_send_frame(encoder_.get(), frame.get()), "GIF encoding failed");
            av_frame_unref(frame.get());
            writePackets();
        }
    }

    void writePackets() {
        while (true) {
            const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            FFmpeg::check(rc, "GIF encoding failed");
            av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // av_write_frame() leaves the packet with the caller, so it is released below before
            // being reused. With a single stream no interleaving is needed.
            FFmpeg::check(av_write_frame(output_.get(), packet_.get()), "GIF encoding failed");
            av_packet_unref(packet_.get());
        }
    }

    QSize size_;
    FFmpeg::PacketPtr packet_;
    GraphPtr paletteGraph_, mapGraph_;
    AVFilterContext* paletteSource_ = nullptr;
    AVFilterContext* paletteSink_ = nullptr;
    AVFilterContext* mapSource_ = nullptr;
    AVFilterContext* mapSink_ = nullptr;
    // Declared before output_, so it is destroyed after the muxer that writes to its temporary
    // path.
    std::unique_ptr<OutputFile> file_;
    FFmpeg::OutputPtr output_;
    FFmpeg::CodecPtr encoder_;
    // Owned by output_.
    AVStream* stream_ = nullptr;
    int64_t samples_ = 0;
    int64_t elapsed_ = 0;
    int lastDelay_ = 0;
};

} // namespace

// An empty size throws MediaError from the constructor.
std::unique_ptr<GifWriter> GifWriter::create(QSize size) {
    return std::make_unique<FFmpegGifWriter>(size);
}
