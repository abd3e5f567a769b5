#pragma once

#include "platform/media/StopCheck.h"

#include <QString>
#include <cstdint>

// The voice clean-up chain over one audio track: a high-pass filter, a peaking filter, a
// downward expander and a compressor, then AAC in an M4A file. The numbers are the caller's;
// this layer only knows how to run them.
namespace VoiceFilter {

struct Settings {
    double highPassHz = 85;
    double peakHz = 3200;
    double peakOctaves = 1.4;
    double peakGainDb = 2;
    double expanderThresholdDb = -52;
    double expanderRatio = 3;
    double compressorThresholdDb = -18;
    double compressorRatio = 2.25;
    // How long the expander's and the compressor's level detectors average over, rising and
    // falling alike, so that they see a level as its mean rather than riding its peaks.
    double detectorSeconds = 0.01;
    double makeUpGainDb = 0;
    // The written file: at the track's own sample rate, 1 or 2 channels (a track with more
    // is mixed down to stereo), AAC at this bit rate.
    int channels = 1;
    int bitRate = 128000;
    // At most this many sample frames are written (0: all): the track's own length, since a
    // decoder may give the encoder's padding at its end as a few more.
    int64_t frames = 0;
};

// Renders audio track `track` (counted among the audio tracks, from 0) of `source` through
// the chain into `destination`. The file there is replaced only when the whole track went
// through: a failure or a stop leaves what was there before. Returns false when `stop` ended
// the work early. Throws MediaError.
bool render(const QString& source, int track, const Settings& settings, const QString& destination,
            const StopCheck& stop = {});

} // namespace VoiceFilter
