#pragma once

#include "recording/CaptureSources.h"

class Defaults;
class SoundPlayer;

// The sources of a recording on this machine: the X11 frame source, PulseAudio, the
// application's chimes; displays and scales from the capture service.
class SystemCaptureSources final : public CaptureSources {
public:
    // Without a player (tests, benches) a recording plays no chimes.
    SystemCaptureSources() = default;
    // The chimes play through `player` while "playSound" is on in `defaults`; both must
    // outlive the sources.
    SystemCaptureSources(SoundPlayer& player, const Defaults& defaults);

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
    SoundPlayer* player_ = nullptr;
    const Defaults* defaults_ = nullptr;
};
