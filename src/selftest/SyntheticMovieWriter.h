#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace VideoSelfTest {

// Writes a movie whose every pixel and sample follows from its arguments: a background
// drifting from dark blue towards purple, an 80 × 80 yellow square travelling left to
// right across the middle, and a steady 440 Hz tone (AAC, 44.1 kHz, mono) in one chunk
// per frame. H.264 at `fps` for `seconds` whole seconds. Replaces the file only when it is
// complete. Throws RecorderError (or MediaError's message as one).
void writeSynthetic(const QString& path, int seconds, int fps, QSize size);

// Frame k of n of that movie, at `size`.
QImage syntheticFrame(int k, int n, QSize size);

} // namespace VideoSelfTest
