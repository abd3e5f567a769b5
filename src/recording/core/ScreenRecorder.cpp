#include "recording/core/ScreenRecorder.h"

#include "core/Async.h"
#include "core/TestLog.h"
#include "export/RecorderError.h"
#include "platform/clock/HostClock.h"
#include "platform/media/MediaError.h"
#include "recording/core/SegmentFiles.h"
#include "util/FileUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <limits>

namespace {
// How long a start or resume waits for its segment's first complete frame before it goes
// on without one.
constexpr int firstFrameWaitMs = 3000;
// A host time this much before a segment's first frame still maps onto it (the frame may
// have been grabbed a moment after the pointer sample it goes with).
constexpr double earlySlack = 0.5;
// How long the end of a segment waits for the sound of its last moments.
constexpr int audioGraceMs = 500;

SegmentCodec segmentCodec(VideoCodec codec) {
    return codec == VideoCodec::hevc ? SegmentCodec::hevc : SegmentCodec::h264;
}
} // namespace

// The first-frame wait of one start or resume.
struct ScreenRecorder::Wait {
    QPromise<void> promise;
};

ScreenRecorder::ScreenRecorder(CaptureSources& sources, QObject* parent)
    : QObject(parent)
    , sources_(sources) {
    // One operation at a time, in the order they were asked for.
    operations_.setMaxThreadCount(1);
    operations_.setExpiryTimeout(-1);
}

ScreenRecorder::~ScreenRecorder() {
    {
        QMutexLocker lock(&mutex_);
        if (state_ != State::stopped)
            state_ = State::stopping;
    }
    resolveWait(nullptr, std::nullopt);
    operations_.waitForDone();
    // Dropped while recording: nothing may keep writing into files nobody joins.
    endSegment(false);
    stopAudio();
}

template <typename T, typename Work> QFuture<T> ScreenRecorder::runOperation(Work work) {
    return Async::run(std::move(work), &operations_);
}

QFuture<void> ScreenRecorder::start(DisplayID displayID, const std::optional<QRectF>& rect,
                                    const QList<quint32>& includeWindowNumbers,
                                    const RecordingOptions& options, const QString& output) {
    {
        QMutexLocker lock(&mutex_);
        if (state_ != State::fresh)
            return Async::failed<void>(std::make_exception_ptr(RecorderError::alreadyRunning()));
        state_ = State::starting;
    }
    try {
        screen_ = sources_.screen(displayID, rect, includeWindowNumbers, options);
    } catch (...) {
        QMutexLocker lock(&mutex_);
        state_ = State::stopped;
        return Async::failed<void>(std::current_exception());
    }
    options_ = options;
    output_ = output;
    writerSettings_.size = screen_.pixelSize;
    writerSettings_.fps = options.fps;
    writerSettings_.codec = segmentCodec(options.codec);
    writerSettings_.audio.clear();
    if (options.systemAudio)
        writerSettings_.audio.append(SegmentAudio::system);
    if (options.microphone)
        writerSettings_.audio.append(SegmentAudio::microphone);
    writerSettings_.realTime = true;
    writerSettings_.onFailure = [this](int error, const QString& message) {
        onWriterFailure(error, message);
    };

    return runOperation<void>([this] {
        try {
            sources_.playStart();
            const auto open = [this](AudioSourceKind kind, SegmentAudio track,
                                     const std::optional<QString>& device) {
                std::unique_ptr<AudioSource> source = sources_.audioSource(kind, device);
                // A source that fails later only ends its own track.
                source->start([this, track](const AudioSamples& samples,
                                            double hostTime) { onAudio(samples, hostTime, track); },
                              [](const QString&) {});
                audioSources_.push_back(std::move(source));
            };
            if (options_.systemAudio)
                open(AudioSourceKind::system, SegmentAudio::system, std::nullopt);
            if (options_.microphone)
                open(AudioSourceKind::microphone, SegmentAudio::microphone, options_.microphoneID);
            openSegment();
            awaitFirstFrame();
        } catch (...) {
            endSegment(false);
            stopAudio();
            QMutexLocker lock(&mutex_);
            // A failed start leaves the recorder unusable, except for a stop that cleans up.
            if (state_ == State::starting)
                state_ = State::stopped;
            throw;
        }
        enterRecording(State::starting);
    });
}

QFuture<void> ScreenRecorder::pause() {
    {
        QMutexLocker lock(&mutex_);
        if (state_ != State::recording)
            return QtFuture::makeReadyFuture();
        state_ = State::pausing;
    }
    cut();
    return runOperation<void>([this] {
        endSegment(true);
        QMutexLocker lock(&mutex_);
        if (state_ == State::pausing)
            state_ = State::paused;
    });
}

QFuture<void> ScreenRecorder::resume() {
    {
        // Marked before the wait: a second resume or a pause meanwhile is refused, so no
        // second source and writer are ever started.
        QMutexLocker lock(&mutex_);
        if (state_ != State::paused)
            return QtFuture::makeReadyFuture();
        state_ = State::resuming;
    }
    return runOperation<void>([this] {
        try {
            openSegment();
            awaitFirstFrame();
        } catch (...) {
            endSegment(false);
            QMutexLocker lock(&mutex_);
            if (state_ == State::resuming)
                state_ = State::paused;
            throw;
        }
        enterRecording(State::resuming);
    });
}

QFuture<QString> ScreenRecorder::stop() {
    {
        QMutexLocker lock(&mutex_);
        if (output_.isEmpty() || state_ == State::stopping || state_ == State::stopped)
            return Async::failed<QString>(std::make_exception_ptr(RecorderError::notRunning()));
        state_ = State::stopping;
    }
    cut();
    // A start or resume that waits for its first frame goes on now; its segment ends here.
    resolveWait(nullptr, std::nullopt);
    return runOperation<QString>([this] {
        endSegment(false);
        stopAudio();
        sources_.playStop();
        QList<qsizetype> joined;
        QStringList files;
        {
            QMutexLocker lock(&mutex_);
            for (qsizetype i = 0; i < segments_.size(); ++i)
                if (!segments_[i].file.isEmpty()) {
                    joined.append(i);
                    files.append(segments_[i].file);
                }
        }
        QList<double> durations;
        try {
            durations = SegmentFiles::join(files, output_);
        } catch (...) {
            QMutexLocker lock(&mutex_);
            state_ = State::stopped;
            throw;
        }
        QMutexLocker lock(&mutex_);
        for (Segment& segment : segments_)
            segment.duration = 0.0;
        for (qsizetype i = 0; i < joined.size() && i < durations.size(); ++i)
            segments_[joined[i]].duration = durations[i];
        state_ = State::stopped;
        return output_;
    });
}

void ScreenRecorder::cut() {
    double at;
    {
        QMutexLocker lock(&writerMutex_);
        if (!writer_ || cutAt_)
            return;
        at = HostClock::now();
        cutAt_ = at;
    }
    TestLog::record(QStringLiteral("recording-segment"), {{"edge", "end"}, {"host", at}});
}

void ScreenRecorder::openSegment() {
    qsizetype number;
    {
        QMutexLocker lock(&mutex_);
        number = segments_.size() + 1;
    }
    const QString path = SegmentFiles::segmentPath(output_, int(number));
    std::unique_ptr<SegmentWriter> writer;
    try {
        writer = SegmentWriter::create(path, writerSettings_);
    } catch (const MediaError& error) {
        throw RecorderError::unsupported(error.message());
    }
    std::unique_ptr<ScreenFrameSource> source;
    try {
        source = sources_.frameSource(screen_.settings);
    } catch (...) {
        writer->finish(); // no frame: the file goes away
        throw;
    }
    {
        QMutexLocker lock(&mutex_);
        segments_.append(Segment{path, std::nullopt, std::nullopt, std::nullopt});
        streamFlowing_ = false;
        sourceFailure_ = nullptr;
    }
    {
        QMutexLocker lock(&writerMutex_);
        writer_ = std::move(writer);
    }
    frameSource_ = std::move(source);
    frameSource_->start([this](const ScreenFrame& frame) { onFrame(frame); },
                        [this](FrameSourceFailure failure, const QString& message) {
                            onSourceFailure(failure, message);
                        });
}

void ScreenRecorder::awaitFirstFrame() {
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    QFuture<void> future = wait->promise.future();
    int token;
    {
        QMutexLocker lock(&mutex_);
        if (streamFlowing_ || state_ == State::stopping)
            return;
        wait_ = wait;
        token = ++waitToken_;
    }
    armTimeout(token);
    future.waitForFinished(); // throws the source's error
}

void ScreenRecorder::armTimeout(int token) {
    // The timer lives on the recorder's (GUI) thread and carries its wait's number, so a late
    // time-out of an earlier segment cannot end the wait of a later one.
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            // A precise timer: a coarse one may end the three seconds up to 5% early.
            QTimer::singleShot(firstFrameWaitMs, Qt::PreciseTimer, this,
                               [this, token] { resolveWait(nullptr, token); });
        },
        Qt::QueuedConnection);
}

void ScreenRecorder::resolveWait(std::exception_ptr error, std::optional<int> token) {
    std::shared_ptr<Wait> wait;
    {
        QMutexLocker lock(&mutex_);
        if (token && *token != waitToken_)
            return;
        wait = std::move(wait_);
    }
    if (!wait)
        return;
    if (error)
        wait->promise.setException(error);
    wait->promise.finish();
}

void ScreenRecorder::endSegment(bool paused) {
    std::unique_ptr<ScreenFrameSource> source = std::move(frameSource_);
    bool hasWriter;
    {
        QMutexLocker lock(&writerMutex_);
        hasWriter = writer_ != nullptr;
    }
    if (!hasWriter && !source)
        return;
    double end;
    {
        QMutexLocker lock(&writerMutex_);
        end = cutAt_.value_or(HostClock::now());
    }
    {
        QMutexLocker lock(&mutex_);
        if (paused && !segments_.isEmpty())
            segments_.last().end = end;
        streamFlowing_ = false;
    }
    if (source)
        source->stop();
    awaitAudio(end);
    std::shared_ptr<SegmentWriter> writer;
    {
        QMutexLocker lock(&writerMutex_);
        writer = std::move(writer_);
        cutAt_.reset();
    }
    // The video lasts until the pause or stop, as the recorded spans and the cursor track do.
    if (writer)
        writer->endAt(end);
    const bool written = writer && writer->finish();
    QString segmentPath;
    {
        QMutexLocker lock(&mutex_);
        if (!segments_.isEmpty())
            segmentPath = segments_.last().file;
    }
    if (writer) {
        QMutexLocker lock(&mutex_);
        droppedFrames_ += writer->droppedFrames();
    }
    // The writer goes before the source: frames it still holds may share the source's memory.
    writer.reset();
    source.reset();
    // Never got a frame: no file and no start, so it shifts nothing in videoTime. A writer
    // that failed (a full disk) keeps its file, readable up to its last whole fragment.
    if (!written && !QFileInfo::exists(segmentPath)) {
        QMutexLocker lock(&mutex_);
        if (!segments_.isEmpty()) {
            segments_.last().file.clear();
            segments_.last().start.reset();
        }
    }
}

void ScreenRecorder::awaitAudio(double end) {
    // Sound played before the segment ended is still on its way from the sound server (tens
    // of milliseconds): it belongs to this segment, or the segment would end in silence.
    if (audioSources_.empty())
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < audioGraceMs) {
        {
            QMutexLocker lock(&writerMutex_);
            bool reached = true;
            for (SegmentAudio track : writerSettings_.audio) {
                const auto found = audioEnd_.find(track);
                reached = reached && found != audioEnd_.end() && found->second >= end;
            }
            if (reached || !writer_)
                return;
        }
        QThread::msleep(5);
    }
}

void ScreenRecorder::stopAudio() {
    for (auto& source : audioSources_)
        source->stop();
    audioSources_.clear();
}

void ScreenRecorder::onFrame(const ScreenFrame& frame) {
    {
        QMutexLocker lock(&writerMutex_);
        if (cutAt_ && frame.hostTime > *cutAt_)
            return; // grabbed after the pause or stop was asked for
        if (!frame.complete) {
            // Nothing changed: the writer repeats its last frame now and then, so the video
            // keeps pace with the sound.
            if (writer_)
                writer_->keepAlive(frame.hostTime);
            return;
        }
        if (writer_)
            writer_->appendVideo(frame.image, frame.hostTime);
    }
    bool first = false;
    bool segmentStarts = false;
    {
        QMutexLocker lock(&mutex_);
        if (!firstFrame_)
            firstFrame_ = frame.hostTime;
        if (!segments_.isEmpty() && !segments_.last().start) {
            segments_.last().start = frame.hostTime;
            segmentStarts = true;
        }
        if (!streamFlowing_) {
            streamFlowing_ = true;
            first = true;
        }
    }
    if (segmentStarts && onSegmentStart)
        onSegmentStart(frame.hostTime);
    if (first) {
        TestLog::record(QStringLiteral("recording-segment"),
                        {{"edge", "start"}, {"host", frame.hostTime}});
        resolveWait(nullptr, std::nullopt);
    }
}

void ScreenRecorder::onAudio(const AudioSamples& samples, double hostTime, SegmentAudio track) {
    // No writer during a pause: the sound of the pause is dropped.
    QMutexLocker lock(&writerMutex_);
    audioEnd_[track] = hostTime + double(samples.frames) / std::max(1, samples.sampleRate);
    if (!writer_ || (cutAt_ && hostTime >= *cutAt_))
        return;
    writer_->appendAudio(samples, hostTime, track);
    writer_->keepAlive(hostTime);
}

void ScreenRecorder::onSourceFailure(FrameSourceFailure failure, const QString& message) {
    failed(sources_.frameSourceError(failure, message));
}

void ScreenRecorder::onWriterFailure(int error, const QString& message) {
    const bool full = error == ENOSPC || error == EDQUOT;
    const QString folder = QFileInfo(output_).absolutePath();
    failed(std::make_exception_ptr(RecorderError::unsupported(
        full ? QStringLiteral("%1 in %2").arg(FileUtil::kNoDiskSpace, folder) : message)));
}

void ScreenRecorder::failed(std::exception_ptr error) {
    // A start or resume waiting for its first frame fails with the error instead.
    resolveWait(error, std::nullopt);
    {
        QMutexLocker lock(&mutex_);
        sourceFailure_ = error;
        if (state_ != State::recording || unexpectedReported_)
            return;
        unexpectedReported_ = true;
    }
    reportUnexpectedStop(error);
}

void ScreenRecorder::enterRecording(State from) {
    std::exception_ptr failure;
    {
        QMutexLocker lock(&mutex_);
        if (state_ != from)
            return;
        state_ = State::recording;
        if (!sourceFailure_ || unexpectedReported_)
            return;
        unexpectedReported_ = true;
        failure = sourceFailure_;
    }
    reportUnexpectedStop(failure);
}

void ScreenRecorder::reportUnexpectedStop(std::exception_ptr error) {
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            {
                QMutexLocker lock(&mutex_);
                if (state_ == State::stopping || state_ == State::stopped)
                    return; // stop() has begun: the session is ending it anyway
            }
            if (onUnexpectedStop)
                onUnexpectedStop(error);
        },
        Qt::QueuedConnection);
}

std::optional<double> ScreenRecorder::videoTime(const QList<Segment>& segments, double host) {
    double sum = 0;
    for (const Segment& segment : segments) {
        if (!segment.start)
            continue; // never delivered a frame: not in the video, shifts nothing
        const double start = *segment.start;
        const double duration = segment.duration.value_or(std::numeric_limits<double>::max());
        if (host >= start - earlySlack && (!segment.end || host <= *segment.end))
            return sum + std::min(duration, std::max(-earlySlack, host - start));
        sum += segment.duration.value_or(0.0);
    }
    return std::nullopt;
}

std::optional<double> ScreenRecorder::videoTime(double host) const {
    return videoTime(segments(), host);
}

QList<ScreenRecorder::Segment> ScreenRecorder::segments() const {
    QMutexLocker lock(&mutex_);
    return segments_;
}

std::optional<double> ScreenRecorder::firstFrame() const {
    QMutexLocker lock(&mutex_);
    return firstFrame_;
}

bool ScreenRecorder::isPaused() const {
    QMutexLocker lock(&mutex_);
    return state_ == State::paused || state_ == State::resuming;
}

QSize ScreenRecorder::pixelSize() const {
    return screen_.pixelSize;
}

QList<double> ScreenRecorder::segmentDurations() const {
    QMutexLocker lock(&mutex_);
    QList<double> durations;
    for (const Segment& segment : segments_)
        if (segment.duration)
            durations.append(*segment.duration);
    return durations;
}

qint64 ScreenRecorder::droppedFrames() const {
    QMutexLocker lock(&mutex_);
    return droppedFrames_;
}
