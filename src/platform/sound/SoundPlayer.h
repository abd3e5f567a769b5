#pragma once

#include <QString>
#include <memory>

// Plays short event sounds through the desktop's sound service. A machine without a sound
// server stays silent: playing never fails loudly and never blocks the caller.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // A named event sound of the sound theme ("camera-shutter"), else `fallbackEvent`.
    virtual void playEvent(const QString& eventId, const QString& fallbackEvent) = 0;
    // A sound file of our own.
    virtual void playFile(const QString& path) = 0;

    // The desktop's sound service. The shell makes one and hands it to what plays sounds.
    static std::unique_ptr<SoundPlayer> create();
};
