#pragma once

class Defaults;
class SoundPlayer;

// The application's three sounds: the shutter of every delivered screenshot and the start
// and stop of a screen recording. Each plays through `player` only while "playSound" is on
// in `defaults`; the forms without them use the process's player and the user's defaults.
namespace Sound {
// The sound theme's "camera-shutter" event, else its "bell".
void playShutter(SoundPlayer& player, const Defaults& defaults);
void playShutter();
// Short chimes that ship with the application.
void playStart(SoundPlayer& player, const Defaults& defaults);
void playStart();
void playStop(SoundPlayer& player, const Defaults& defaults);
void playStop();
} // namespace Sound
