#pragma once

#include "studio/render/StudioMediaEngine.h"

class SpeechEngine;

// The Studio's media work on this computer: recognition by the given speech engine, voice
// clean-up by VoiceCleanup. Nothing is sent anywhere.
class OnDeviceMediaEngine : public StudioMediaEngine {
public:
    explicit OnDeviceMediaEngine(SpeechEngine& speech)
        : speech_(speech) {}

    // Always true: recognition on this system needs no permission.
    QFuture<bool> authorize() override;
    QFuture<QList<Captions::Word>> timedWords(const QString& source) override;
    QFuture<void> cleanUpVoice(const QString& source) override;

private:
    SpeechEngine& speech_;
};
