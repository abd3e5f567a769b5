#pragma once

// Converts video pictures to an encoder's 4:2:0 layout (BT.709, limited range) at the
// video size. Only src/platform/media includes this header.

#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QSize>
#include <QThreadPool>
#include <vector>

namespace FFmpeg {

class PictureConverter {
public:
    explicit PictureConverter(QSize size);
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Writes `frame` (any size and pixel format), scaled to the size, into `yuv`, a writable
    // YUV 4:2:0 picture of the size. Throws MediaError.
    void convert(const AVFrame* frame, AVFrame* yuv);

    // The rows of a picture `height` rows high that each of `count` bands converts and
    // keeps: [top, top + rows) of the picture, converted from the source rows
    // [top - above, top + rows + below). Tops and margins are multiples of 16, so that a
    // band's chroma rows and dither rows line up with those of the whole picture.
    struct Band {
        int top = 0, rows = 0, above = 0, below = 0;
    };
    static std::vector<Band> bands(int height, int count);

private:
    struct Slice {
        Band band;
        SwsContext* sws = nullptr;
        FramePtr scratch; // the band with its margins; the whole picture for one band
    };

    void prepare(const AVFrame* frame);
    static void setColours(SwsContext* sws, const AVFrame* frame);
    static int convertSlice(Slice& slice, const AVFrame* frame, AVFrame* yuv);

    QSize size_;
    // The whole picture in one pass: for a scaled picture, and a same-size one too short to
    // share out.
    SwsContext* whole_ = nullptr;
    // The bands of a same-size picture, converted side by side.
    std::vector<Slice> slices_;
    int sourceFormat_ = -1;
    QSize sourceSize_;
    QThreadPool pool_;
};

} // namespace FFmpeg
