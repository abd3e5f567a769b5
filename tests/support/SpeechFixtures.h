#pragma once

#include <QString>
#include <QStringList>

// Recordings with speech for the transcription tests, made in the test: flite speaks the
// words, the ffmpeg command line makes a test-pattern video and muxes the two. Every
// function returns the written file's path, or "" when a tool failed.
namespace SpeechFixtures {

// Runs a tool to its end (at most a minute); true when it exits with 0.
bool run(const QString& program, const QStringList& args);

// `text` spoken by flite's "slt" voice, as a WAV file.
QString speech(const QString& path, const QString& text);

// An MP4 (H.264, AAC) of a 160 × 120 test pattern with the sound of `audioInput`: as long
// as the sound, or `videoSeconds` long when that is given. `audioInput` is a file, or a
// lavfi source when it starts with "lavfi:" ("lavfi:anullsrc=d=1" for a silent track).
QString movie(const QString& path, const QString& audioInput, double videoSeconds = 0);

// A one-second MP4 of the test pattern without sound.
QString silentMovie(const QString& path);

// A one-second animated GIF of the test pattern.
QString gif(const QString& path);

} // namespace SpeechFixtures
