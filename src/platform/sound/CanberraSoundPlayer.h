#pragma once

#include "platform/sound/SoundPlayer.h"

#include <QMutex>

struct ca_context;

// Event sounds through libcanberra. Its context is opened lazily on a worker thread, since
// connecting to the sound server can take a moment.
class CanberraSoundPlayer : public SoundPlayer {
public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;

    void playEvent(const QString& eventId, const QString& fallbackEvent) override;
    void playFile(const QString& path) override;

    // Whether anything can play: a PulseAudio (or PipeWire) server named by `pulseServer` or
    // listening at `runtimeDir`/pulse/native, or an ALSA card listed in `asoundCards` (the text
    // of /proc/asound/cards). Without one the sound library prints its device errors on every
    // sound, so nothing is played.
    static bool outputExists(const QString& pulseServer, const QString& runtimeDir,
                             const QByteArray& asoundCards);

private:
    ca_context* context();

    QMutex mutex_;
    ca_context* context_ = nullptr;
    bool failed_ = false;
};
