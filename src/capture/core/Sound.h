#pragma once

class Defaults;
class SoundPlayer;

// The application's three sounds: the shutter of every delivered screenshot and the start
// and stop of a screen recording. Each plays through `player` only while "playSound" is on
// in `defaults`.
namespace Sound {
// The sound theme's "camera-shutter" event, else its "bell".
void playShutter(SoundPlayer& player, const Defaults& defaults);
// Short chimes that ship with the application.
void playStart(SoundPlayer& player, const Defaults& defaults);
void playStop(SoundPlayer& player, const Defaults& defaults);
} // namespace Sound
