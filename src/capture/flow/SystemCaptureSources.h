#pragma once

#include "recording/core/CaptureSources.h"

#include <functional>

class CaptureService;
class Defaults;
class SoundPlayer;

// The sources of a recording on this machine: the X11 frame source, PulseAudio, the
// application's chimes (through the player `sounds` gives, asked for only when a chime
// plays, and only when the defaults say so); displays, scales and the windows of ours to
// include from the capture service. The service and the defaults outlive the sources.
class SystemCaptureSources final : public CaptureSources {
public:
    using Player = std::function<SoundPlayer&()>;
    SystemCaptureSources(const CaptureService& capture, Player sounds, const Defaults& settings);

    Screen screen(DisplayID displayID, const std::optional<QRectF>& rect,
                  const QList<quint32>& includeWindowNumbers,
                  const RecordingOptions& options) override;
    std::unique_ptr<ScreenFrameSource> frameSource(const ScreenFrameSettings& settings) override;
    std::unique_ptr<AudioSource> audioSource(AudioSourceKind kind,
                                             const std::optional<QString>& device) override;
    std::exception_ptr frameSourceError(FrameSourceFailure failure,
                                        const QString& message) override;
    void playStart() override;
    void playStop() override;

private:
    const CaptureService& capture_;
    Player sounds_;
    const Defaults& settings_;
};
