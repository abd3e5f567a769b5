#pragma once

#include "platform/media/SegmentWriter.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The two sounds a screen recording can take: what the computer plays (the default
// output's monitor, stereo) and the microphone (mono). Both at 48 kHz.
enum class AudioSourceKind { system, microphone };

// Live audio for recordings. Buffers go to the handler on the source's own thread, stamped
// on the host clock (HostClock) at their first sample.
class AudioSource {
public:
    using BufferHandler = std::function<void(const AudioSamples& samples, double hostTime)>;
    using FailureHandler = std::function<void(const QString& message)>;

    virtual ~AudioSource() = default;

    // The PulseAudio source for `kind`: system audio from the default output's monitor; the
    // microphone from `device` (a PulseAudio source name), else the default input.
    static std::unique_ptr<AudioSource> create(AudioSourceKind kind,
                                               const std::optional<QString>& device = {});

    // Connects and starts delivering. Throws UserError when the source cannot be opened.
    // `onFailure` is called once, on the source's thread, when the source fails later; no
    // buffer follows it.
    virtual void start(BufferHandler onBuffer, FailureHandler onFailure) = 0;
    // Ends the thread and waits for it: no handler runs after this returns. Idempotent.
    virtual void stop() = 0;

    virtual int channels() const = 0;
};
