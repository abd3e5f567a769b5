#pragma once

#include "platform/media/Composition.h"

#include <memory>
#include <vector>

// The sound of a composition for playback and export: every audio track's segments decoded,
// re-timed (a scaled segment keeps its pitch), set to the mix's volumes and ramps and summed
// without normalisation, so the levels hold as set; out as 48 kHz stereo float, exactly as
// long as the composition. Files that cannot be read play as silence. Blocking and not
// thread-safe: one thread at a time.
class CompositionAudio {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~CompositionAudio() = default;

    // The sound of `composition` over `duration` ticks from output second `from`; `mix` may
    // be null (every track at level 1). Throws MediaError when the mix cannot be set up.
    static std::unique_ptr<CompositionAudio> open(const Composition& composition,
                                                  const CompositionAudioMix* mix, int64_t duration,
                                                  double from = 0);

    // Appends up to `frames` sample frames (interleaved stereo) to `out`; fewer at the end,
    // none after it. Throws MediaError when the mix fails.
    virtual int read(std::vector<float>& out, int frames) = 0;
    // Starts again at output second `seconds`.
    virtual void seek(double seconds) = 0;
};
