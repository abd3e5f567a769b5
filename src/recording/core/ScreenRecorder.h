#pragma once

#include "core/DisplayID.h"
#include "platform/media/SegmentWriter.h"
#include "recording/core/CaptureSources.h"
#include "recording/core/RecordingOptions.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// Records one area of one display into a chain of segment files: every segment has its own
// frame source and SegmentWriter; pausing ends the current segment, resuming starts the
// next one, and stopping joins all of them into the final MP4. The audio sources stay
// connected from start to stop; what they deliver during a pause is dropped (a new sound
// stream can take a second to deliver, which would cut the start of every resumed segment).
//
// It keeps one record per segment with the host times at which the segment's first frame
// came and at which it was paused, so that any host time of the recording (a pointer
// sample, a click, a camera frame) maps onto the joined video (videoTime).
//
// start, pause, resume and stop are called on the GUI thread and return futures; their
// work (opening sources, finishing writers, joining) runs on the recorder's own worker,
// one operation after the other. A start or resume finishes at its segment's first
// complete frame, or after 3 s without one, and fails when the frame source stops with an
// error first. One recorder records once.
class ScreenRecorder : public QObject {
public:
    struct Segment {
        QString file;                   // empty: the segment never got a frame (no file)
        std::optional<double> start;    // host time of its first complete frame
        std::optional<double> end;      // host time at which it was paused
        std::optional<double> duration; // seconds in the joined video, set by stop
        bool operator==(const Segment&) const = default;
    };

    explicit ScreenRecorder(CaptureSources& sources, QObject* parent = nullptr);
    ~ScreenRecorder() override;

    // `displayID`: ScreenGeometry::displayID of the screen; `rect`: points in that display's
    // top-left coordinates, none for the whole display; `includeWindowNumbers`: our windows that
    // must show (overlays, the camera bubble); `output`: the final .mp4. Fails with RecorderError
    // alreadyRunning when started before, CaptureError displayNotFound or emptySelection, or the
    // error of a source or writer.
    QFuture<void> start(DisplayID displayID, const std::optional<QRectF>& rect,
                        const QList<quint32>& includeWindowNumbers, const RecordingOptions& options,
                        const QString& output);
    // Ends the current segment. Does nothing unless recording (also while a resume waits).
    QFuture<void> pause();
    // Starts the next segment. Does nothing unless paused; a failure leaves it paused.
    QFuture<void> resume();
    // Ends the recording and joins the segments into the output, whose path it gives. Fails
    // with RecorderError notRunning before start, or the join's error (the segment files
    // stay for recovery).
    QFuture<QString> stop();

    // The video time of host time `host`, or none inside a pause or before the recording.
    std::optional<double> videoTime(double host) const;
    // The same over a snapshot of segment records: segments without a start shift nothing;
    // one without a duration (still recording) runs on without end.
    static std::optional<double> videoTime(const QList<Segment>& segments, double host);

    QList<Segment> segments() const;
    std::optional<double> firstFrame() const;
    bool isPaused() const;
    QSize pixelSize() const;
    // Seconds of each joined segment, in order, after stop.
    QList<double> segmentDurations() const;
    // Frames the segment writers dropped because their encoder was behind (ended segments).
    qint64 droppedFrames() const;

    // Called on the GUI thread, once, when the frame source stops by itself while recording;
    // never after stop() has begun.
    std::function<void(std::exception_ptr)> onUnexpectedStop;
    // Called on the capture thread with the host time of a segment's first frame (at start
    // and after every resume). Set before start().
    std::function<void(double hostTime)> onSegmentStart;

private:
    enum class State { fresh, starting, recording, pausing, paused, resuming, stopping, stopped };
    struct Wait;

    // Worker side.
    void openSegment();
    // Marks now as the end of the running segment (GUI thread, as the pause or stop is asked).
    void cut();
    void awaitFirstFrame();
    // Ends the running segment: its source stops, its writer finishes. `paused` records the
    // end time.
    void endSegment(bool paused);
    // Waits (briefly) until every sound source has delivered up to host time `end`.
    void awaitAudio(double end);
    void stopAudio();

    // Source threads.
    void onFrame(const ScreenFrame& frame);
    void onAudio(const AudioSamples& samples, double hostTime, SegmentAudio track);
    void onSourceFailure(FrameSourceFailure failure, const QString& message);
    // A segment writer's write failed (a full disk): the recording ends with the reason.
    void onWriterFailure(int error, const QString& message);
    void failed(std::exception_ptr error);

    void resolveWait(std::exception_ptr error, std::optional<int> token);
    // Marks the recording as recording again after a start or resume; a source that failed
    // meanwhile (after the first frame ended the wait) is reported now.
    void enterRecording(State from);
    void reportUnexpectedStop(std::exception_ptr error);
    void armTimeout(int token);
    template <typename T, typename Work> QFuture<T> runOperation(Work work);

    CaptureSources& sources_;
    QThreadPool operations_;

    // Fixed by start.
    CaptureSources::Screen screen_;
    SegmentWriterSettings writerSettings_;
    RecordingOptions options_;
    QString output_;

    // The writer of the running segment; guarded by writerMutex_, which is held while a
    // sample is handed to it (a queue push, never encoding).
    QMutex writerMutex_;
    std::shared_ptr<SegmentWriter> writer_;
    std::map<SegmentAudio, double> audioEnd_; // host time each track has delivered up to
    // When a pause or stop was asked for: the running segment ends there, and what was
    // grabbed after it (while the worker gets to the end of the segment) stays out.
    std::optional<double> cutAt_;

    // Bookkeeping, guarded by mutex_.
    mutable QMutex mutex_;
    State state_ = State::fresh;
    QList<Segment> segments_;
    std::optional<double> firstFrame_;
    bool streamFlowing_ = false;
    std::shared_ptr<Wait> wait_;
    int waitToken_ = 0;
    bool unexpectedReported_ = false;
    qint64 droppedFrames_ = 0;
    std::exception_ptr sourceFailure_;               // of the running segment's source
    std::unique_ptr<ScreenFrameSource> frameSource_; // worker side only
    std::vector<std::unique_ptr<AudioSource>> audioSources_;
};
