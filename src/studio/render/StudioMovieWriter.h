#pragma once

#include "platform/media/StopCheck.h"
#include "studio/render/StudioFramePlan.h"

#include <QString>

// Encodes the edited movie of a frame plan into an MPEG-4 file: every output frame, decoded
// on a thread of its own, drawn ahead by a pool of render threads and handed to the encoder
// in output order while the next ones are decoded and drawn, and the
// composition's sound mix as one AAC track cut to the video's length. The destination is
// replaced only by a finished file; a failure or a stop leaves whatever was there.
class StudioMovieWriter {
public:
    struct Encoding {
        bool hevc = false; // HEVC instead of H.264
        int crf = 18;
        // The x264/x265 speed preset: the fastest that still keeps the size of "medium"
        // within a few per cent on screen recordings (bench/StudioExportBench).
        QString preset = QStringLiteral("veryfast");
        int renderThreads = 0; // 0: one per core
    };

    StudioMovieWriter(StudioFramePlan plan, Encoding encoding);

    // Writes the movie to `to`. False when `stop` asked to end early (nothing written).
    // Throws RecorderError "Nothing left to export" for a movie without frames, the frame
    // source's StudioFrameError and the media layer's MediaError. Blocks: call it off the
    // GUI thread.
    bool write(const QString& to, const StopCheck& stop = {}) const;

    // The encoded picture size: the canvas with an odd side grown by one pixel, since 4:2:0
    // video needs even sides.
    static QSize encodedSize(QSize canvas);
    // `frame` grown to encodedSize() by repeating its last column and row.
    static QImage padded(const QImage& frame);

private:
    StudioFramePlan plan_;
    Encoding encoding_;
};
