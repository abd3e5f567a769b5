#include "recording/core/CameraRecorder.h"

#include "core/Async.h"
#include "recording/core/CameraFrameTap.h"

#include <QFile>
#include <QMutexLocker>

// Touched by the tap's thread while attached and by stop() after it has detached and
// drained, so the lock is never contended for long.
struct CameraRecorder::State {
    QMutex mutex;
    std::unique_ptr<SegmentWriter> writer;
    QSize size;
    std::optional<double> firstHostTime;
    // A frame taken at or after this host time is to be a key frame.
    std::optional<double> keyFrom;
};

CameraRecorder::CameraRecorder(CameraFrameTap& tap, QString url)
    : tap_(tap)
    , url_(std::move(url))
    , state_(std::make_shared<State>()) {}

// The tap's receiver holds the state weakly: frames that come after the recorder is gone
// are dropped, and a receiver attached since is left alone.
CameraRecorder::~CameraRecorder() = default;

void CameraRecorder::start() {
    QFile::remove(url_);
    // The receiver holds the state weakly: once the recorder is gone, frames are dropped.
    std::weak_ptr<State> weak = state_;
    const QString url = url_;
    tap_.setReceiver([weak, url](const CameraFrame& frame) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || frame.image.isNull())
            return;
        QMutexLocker lock(&state->mutex);
        if (!state->writer) {
            // The first usable frame fixes the size and the file's time zero; a writer that
            // cannot be made drops this frame and the next one tries again.
            SegmentWriterSettings settings;
            settings.size = QSize(frame.image.width() & ~1, frame.image.height() & ~1);
            settings.fps = 30;
            settings.videoBitRate = bitRate(settings.size);
            settings.keyFrameInterval = keyFrameInterval;
            try {
                state->writer = SegmentWriter::create(url, settings);
            } catch (const std::exception&) {
                return;
            }
            state->size = settings.size;
            state->firstHostTime = frame.hostTime;
        }
        // A frame delivered late may have been taken before the time asked for: the key
        // frame is the first one taken at or after it.
        if (state->keyFrom && frame.hostTime >= *state->keyFrom) {
            state->writer->forceKeyFrame();
            state->keyFrom.reset();
        }
        if (frame.image.size() != state->size)
            state->writer->appendVideo(frame.image.copy(QRect(QPoint(), state->size)),
                                       frame.hostTime);
        else
            state->writer->appendVideo(frame.image, frame.hostTime);
    });
}

QFuture<std::optional<QString>> CameraRecorder::stop() {
    tap_.setReceiver({});
    tap_.drain();
    std::shared_ptr<State> state = state_;
    const QString url = url_;
    return Async::run([state, url]() -> std::optional<QString> {
        QMutexLocker lock(&state->mutex);
        if (!state->writer)
            return std::nullopt;
        const bool complete = state->writer->finish();
        state->writer.reset();
        if (!complete)
            return std::nullopt;
        return url;
    });
}

std::optional<double> CameraRecorder::firstHostTime() const {
    QMutexLocker lock(&state_->mutex);
    return state_->firstHostTime;
}

std::function<void(double)> CameraRecorder::keyFrameRequest() const {
    std::weak_ptr<State> weak = state_;
    return [weak](double hostTime) {
        if (const std::shared_ptr<State> state = weak.lock()) {
            QMutexLocker lock(&state->mutex);
            state->keyFrom = hostTime;
        }
    };
}
