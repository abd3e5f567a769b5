#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

enum class SegmentCodec { h264, hevc };
// The audio tracks a segment may hold: system audio (stereo, 160 kb/s) and the microphone
// (mono, 96 kb/s), both AAC at 48 kHz.
enum class SegmentAudio { system, microphone };

struct SegmentWriterSettings {
    QSize size; // pixels, even
    int fps = 30;
    SegmentCodec codec = SegmentCodec::h264;
    QList<SegmentAudio> audio; // one track each, in this order
    // A live source: appends never wait, and a frame that finds the queue full is dropped
    // and counted. Off, appends wait for room (files made from frames that are not live).
    bool realTime = true;
    // Average video bit rate in bits per second; none: bitRate(size, fps, codec).
    std::optional<double> videoBitRate;
    // The longest stretch of video between two key frames, in seconds.
    double keyFrameInterval = 2;
    // Called once, on the writer's thread, when a write fails while recording (the segment
    // then takes nothing more; what was written stays readable): the errno of the failed
    // write (ENOSPC on a full disk) or 0, and FFmpeg's text.
    std::function<void(int error, const QString& message)> onFailure;
};

// Interleaved float samples of one audio buffer.
struct AudioSamples {
    const float* data = nullptr;
    int frames = 0;
    int channels = 2;
    int sampleRate = 48000;
};

// Writes one segment of a screen recording: a fragmented QuickTime movie whose fragments go
// to disk as they are made, so a segment cut off by a crash stays readable up to its last
// whole fragment. The timeline starts at the first frame; audio that comes before it is
// dropped. While the screen does not change, keepAlive() repeats the last frame every half
// second so the video keeps pace with the audio.
//
// Calls come from one thread at a time (the recorder's sample thread). Encoding runs on the
// writer's own thread behind a queue of queueDepth(fps) frames; each frame's colours are
// converted in bands side by side on the converter's few threads.
class SegmentWriter {
public:
    virtual ~SegmentWriter() = default;

    // Creates `path` (0600, replacing any file there) and starts writing. Throws MediaError:
    // "Can't record video at this size." when the encoder refuses the size, else the reason
    // the file could not be written, or "Couldn't start writing the recording.".
    static std::unique_ptr<SegmentWriter> create(const QString& path,
                                                 const SegmentWriterSettings& settings);

    // Average video bit rate: width × height × fps × 0.2 (H.264) or 0.12 (HEVC), kept within
    // 4,000,000 … 60,000,000 bits per second.
    static double bitRate(QSize size, int fps, SegmentCodec codec);
    // Frames that may wait for the encoder: 8 from 31 frames per second up, else 5.
    static int queueDepth(int fps) { return fps >= 31 ? 8 : 5; }

    // A complete screen frame taken at `hostTime` (HostClock seconds).
    virtual void appendVideo(const QImage& frame, double hostTime) = 0;
    // Audio of one track whose first sample was taken at `hostTime`; dropped before the
    // first frame and for a track the writer does not have.
    virtual void appendAudio(const AudioSamples& samples, double hostTime, SegmentAudio track) = 0;
    // The video should have a frame at `hostTime`: when the last frame is at least 0.5 s
    // older, it is written again there.
    virtual void keepAlive(double hostTime) = 0;
    // The next frame written is a key frame, so that a cut can start there.
    virtual void forceKeyFrame() {}
    // The segment lasts until `hostTime` (its pause or stop): the last frame stays on screen
    // until then, written again on the last slot before it, even when the frames between
    // never came (a loaded machine) or the screen did not change.
    virtual void endAt(double hostTime) = 0;

    // Ends the file and waits for it. True when it was completed. A segment that never got a
    // frame is deleted and gives false. Call once, from a worker thread.
    virtual bool finish() = 0;

    // Frames dropped because the queue was full.
    virtual qint64 droppedFrames() const = 0;
};
