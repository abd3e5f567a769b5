#pragma once

#include "core/Defaults.h"

// The application's three sounds: the shutter of every delivered screenshot and the start
// and stop of a screen recording. Each plays only while "playSound" is on in `defaults`.
namespace Sound {
// The sound theme's "camera-shutter" event, else its "bell".
void playShutter(const Defaults& defaults = Defaults::shared());
// Short chimes that ship with the application.
void playStart(const Defaults& defaults = Defaults::shared());
void playStop(const Defaults& defaults = Defaults::shared());
} // namespace Sound
