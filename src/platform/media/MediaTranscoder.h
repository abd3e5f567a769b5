#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// What to make of a movie when it is written again as H.264 + AAC MPEG-4.
struct TranscodeOptions {
    double start = 0;              // seconds from the start of the source
    std::optional<double> length;  // seconds; none: to the end
    QSize size;                    // stored (unrotated) video size; empty: the source's
    bool mute = false;             // leave the sound out
    int crf = 20;                  // x264 constant rate factor
    const char* preset = "medium"; // x264 speed preset
};

namespace MediaTranscoder {
// Decodes `source` and encodes the chosen span into `destination`, keeping the display
// rotation. The destination is replaced only when the whole file is written. `progress`
// (may be empty) gets the fraction done from the calling thread. Throws MediaError.
void toMP4(const QString& source, const QString& destination, const TranscodeOptions& options,
           const std::function<void(double)>& progress);
} // namespace MediaTranscoder
