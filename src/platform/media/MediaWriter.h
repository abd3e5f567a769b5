#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// The tracks of a movie to write: H.264 (or HEVC) video and/or AAC audio in an MPEG-4 file.
struct MediaWriterSettings {
    QSize videoSize;    // empty: no video track; odd sides are cut to even
    int fps = 30;       // video time base is 1 / fps
    int rotation = 0;   // clockwise display rotation stored with the video track
    int sampleRate = 0; // 0: no audio track
    int channels = 1;
    bool hevc = false;      // HEVC instead of H.264
    std::optional<int> crf; // constant quality; none: the encoder's default
    QString preset;         // the encoder's speed preset; empty: its default
};

// Writes a movie frame by frame. The file appears at the destination only when finish()
// succeeds; until then an existing file there is left alone.
class MediaWriter {
public:
    virtual ~MediaWriter() = default;

    // Throws MediaError.
    static std::unique_ptr<MediaWriter> create(const QString& path,
                                               const MediaWriterSettings& settings);

    // Appends a frame shown from frameIndex / fps on; it is scaled to the video size.
    virtual void appendVideo(const QImage& frame, int64_t frameIndex) = 0;
    // Appends interleaved samples following the ones appended before; one writer takes one
    // sample format.
    virtual void appendAudio(const int16_t* samples, int frameCount) = 0;
    virtual void appendAudio(const float* samples, int frameCount) = 0;
    // Flushes the encoders, writes the index and moves the file into place.
    virtual void finish() = 0;
};
