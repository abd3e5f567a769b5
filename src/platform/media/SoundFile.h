#pragma once

#include <QString>
#include <cstddef>

// Small sound files the application makes itself.
namespace SoundFile {

// Writes `frames` frames of `channels` interleaved 32-bit float samples at `sampleRate` Hz
// as a Core Audio Format file (pcm_f32le). The file is written beside `path` and renamed
// over it when complete, readable by its owner only (0600). Throws MediaError.
void writeCaf(const QString& path, const float* samples, size_t frames, int channels,
              int sampleRate);

} // namespace SoundFile
