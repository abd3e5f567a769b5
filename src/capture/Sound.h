#pragma once

// The application's three sounds: the shutter of every delivered screenshot and the start
// and stop of a screen recording. Each plays only while "playSound" is on.
namespace Sound {
// The sound theme's "camera-shutter" event, else its "bell".
void playShutter();
// Short chimes that ship with the application.
void playStart();
void playStop();
} // namespace Sound
