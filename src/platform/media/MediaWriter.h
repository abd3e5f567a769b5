#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

// The tracks of a movie to write: H.264 video and/or AAC audio in an MPEG-4 file.
struct MediaWriterSettings {
    QSize videoSize;    // empty: no video track
    int fps = 30;       // video time base is 1 / fps
    int rotation = 0;   // clockwise display rotation stored with the video track
    int sampleRate = 0; // 0: no audio track
    int channels = 1;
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
    // Appends interleaved 16-bit samples following the ones appended before.
    virtual void appendAudio(const int16_t* samples, int frameCount) = 0;
    // Flushes the encoders, writes the index and moves the file into place.
    virtual void finish() = 0;
};
