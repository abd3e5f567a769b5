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

private:
    ca_context* context();

    QMutex mutex_;
    ca_context* context_ = nullptr;
    bool failed_ = false;
};
