#include "studio/window/StudioPlayer.h"

#include "core/Async.h"
#include "platform/media/AudioStream.h"
#include "platform/media/CompositionAudio.h"
#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "util/PlaybackClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Frames drawn or being drawn ahead of the playhead: enough to ride out a slow frame,
// short enough that a seek or a new look throws little work away.
constexpr size_t kAhead = 8;
constexpr size_t kFewestAhead = 2;
// What the frames ahead and the frames being drawn may take: the recording's pictures wait
// in the queue at their own size, and each drawing thread holds about three canvas-size
// images (the frame, and the motion blur's two layers). Large recordings and canvases get
// fewer frames ahead and fewer threads, so memory does not grow with the output resolution
// beyond one frame's worth.
constexpr qsizetype kAheadBytes = 128 << 20;
constexpr qsizetype kDrawingBytes = 256 << 20;
constexpr qsizetype kImagesPerDrawing = 3;
// Frames shown lately, kept (at the view's size) for seeks near the playhead: a seek to one
// of them is over at once, and one within kNearFrames of a seek's frame stands in for it
// while it is drawn.
constexpr size_t kRecentFrames = 12;
constexpr qsizetype kRecentBytes = 32 << 20;
constexpr int64_t kNearFrames = 15;

// The edited movie's sound as the audio output reads it: the composition's mix from an
// output time, as 16-bit samples. A mix that fails mid-way plays on as silence.
class CompositionSound final : public AudioStream {
public:
    explicit CompositionSound(std::shared_ptr<const StudioComposer::Result> composition)
        : composition_(std::move(composition))
        , audio_(CompositionAudio::open(composition_->composition,
                                        composition_->audioMix ? &*composition_->audioMix : nullptr,
                                        composition_->duration)) {}

    int sampleRate() const override { return CompositionAudio::kSampleRate; }
    int channels() const override { return CompositionAudio::kChannels; }
    void seek(double seconds) override {
        try {
            audio_->seek(seconds);
            failed_ = false;
        } catch (const std::exception&) {
            failed_ = true;
        }
    }
    int read(std::vector<int16_t>& out, int frames) override {
        if (failed_)
            return 0;
        buffer_.clear();
        int got = 0;
        try {
            got = audio_->read(buffer_, frames);
        } catch (const std::exception&) {
            failed_ = true;
            return 0;
        }
        const size_t samples = size_t(got) * CompositionAudio::kChannels;
        out.reserve(out.size() + samples);
        for (size_t i = 0; i < samples; ++i)
            out.push_back(int16_t(std::lround(std::clamp(buffer_[i], -1.0f, 1.0f) * 32767.0f)));
        return got;
    }

private:
    std::shared_ptr<const StudioComposer::Result> composition_;
    std::unique_ptr<CompositionAudio> audio_;
    std::vector<float> buffer_;
    bool failed_ = false;
};

// The finished frame of the recording's pictures: what StudioFrameSource::frame() draws,
// split so that decoding stays in order on one thread while drawing runs on several. A
// canvas scaled to the view is drawn over again by the thread's next frame: fresh pages for
// every frame cost more than drawing it.
QImage draw(const StudioFrameSource::SourceFrames& frames, const StudioFramePlan& plan,
            QSize target) {
    thread_local QImage spare;
    QImage mask;
    if (plan.segmenter && !frames.camera.isNull() &&
        plan.renderer->settings().cameraRemoveBackground())
        mask = plan.segmenter->mask(frames.camera);
    QImage image = plan.renderer->render(frames.screen, frames.camera, mask, frames.sourceTime,
                                         std::move(spare));
    spare = QImage();
    if (target.isValid() && !target.isEmpty() && target != image.size()) {
        QImage scaled = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        spare = std::move(image);
        return scaled;
    }
    return image;
}

// The share of the recording's own size the preview's pictures need: the view's share of
// the canvas, times canvas pixels per recorded pixel, times the most the project magnifies
// (its largest zoom, and its largest loupe over that); at most 1.
double previewScale(const StudioFramePlan& plan, QSize target) {
    if (!plan.renderer || !target.isValid() || target.isEmpty())
        return 1;
    const StudioRenderer& r = *plan.renderer;
    const QSize canvas = r.canvas();
    if (canvas.isEmpty() || r.sourceSize().isEmpty())
        return 1;
    const double view = std::min(double(target.width()) / canvas.width(),
                                 double(target.height()) / canvas.height());
    const double shown = r.videoRect().width() / r.sourceSize().width();
    double zoom = 1, loupe = 1;
    for (const ZoomSegment& segment : r.settings().segments()) {
        double& most = segment.isLoupe() ? loupe : zoom;
        if (std::isfinite(segment.scale))
            most = std::max(most, segment.scale);
    }
    const double scale = view * shown * zoom * loupe;
    return std::isfinite(scale) ? std::min(1.0, scale) : 1.0;
}

int renderThreads() {
    return std::clamp(QThread::idealThreadCount() - 2, 1, 6);
}

} // namespace

// Draws frames ahead: one thread decodes the composition's pictures in frame order and hands
// each to the drawing pool; the futures wait in a short queue in frame order until the GUI
// thread takes the one due. A restart (seek, new look, new size) drops the queue.
class FramePipeline {
public:
    struct Taken {
        int64_t index = -1;
        QImage image;
        bool failed = false;
        QString error; // why the frame failed, when it says
        // Drawn from the nearest pictures at hand while the frame's own are decoded.
        bool standIn = false;
    };

    FramePipeline() {
        pool_.setMaxThreadCount(renderThreads());
        thread_ = std::thread([this] { produce(); });
    }

    ~FramePipeline() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        thread_.join();
        pool_.waitForDone();
    }

    // Frames `first` to `last` of `plan`, drawn at `target`; an empty plan stops. `standIn`:
    // when the first frame's pictures take long to decode, a frame of the nearest pictures
    // at hand is drawn first.
    void restart(std::shared_ptr<const StudioFramePlan> plan, int64_t first, int64_t last,
                 QSize target, bool standIn = false) {
        // Frames of the earlier request not yet drawing are dropped, with the pictures
        // they hold.
        pool_.clear();
        if (plan && plan->renderer) {
            const qsizetype canvas = qsizetype(plan->canvas.width()) * plan->canvas.height() * 4;
            const QSizeF source = plan->renderer->sourceSize();
            const qsizetype picture = qsizetype(source.width()) * qsizetype(source.height()) * 4;
            pool_.setMaxThreadCount(int(std::clamp<qsizetype>(
                kDrawingBytes / std::max<qsizetype>(1, canvas * kImagesPerDrawing), 1,
                renderThreads())));
            std::lock_guard lock(mutex_);
            ahead_ = size_t(std::clamp<qsizetype>(kAheadBytes / std::max<qsizetype>(1, picture),
                                                  kFewestAhead, kAhead));
        }
        {
            std::lock_guard lock(mutex_);
            ++generation_;
            queue_.clear();
            plan_ = std::move(plan);
            next_ = first;
            last_ = plan_ ? last : -1;
            hint_ = first;
            target_ = target;
            standIn_ = standIn ? first : -1;
        }
        wake_.notify_all();
    }

    // The frame due now: frames before it that are not being drawn yet are skipped.
    void hint(int64_t index) {
        std::lock_guard lock(mutex_);
        hint_ = index;
    }

    // The latest drawn frame at or before `index`, with the frames before it dropped from
    // the queue; none while none of them is drawn.
    std::optional<Taken> take(int64_t index) {
        std::unique_lock lock(mutex_);
        int found = -1;
        for (size_t i = 0; i < queue_.size() && queue_[i].index <= index; ++i)
            if (queue_[i].image.isFinished())
                found = int(i);
        if (found < 0)
            return std::nullopt;
        Taken taken;
        taken.index = queue_[size_t(found)].index;
        taken.standIn = queue_[size_t(found)].standIn;
        QFuture<QImage> image = queue_[size_t(found)].image;
        queue_.erase(queue_.begin(), queue_.begin() + found + 1);
        lock.unlock();
        wake_.notify_all();
        try {
            taken.image = image.result();
            taken.failed = taken.image.isNull();
        } catch (const std::exception& e) {
            taken.failed = true;
            taken.error = QString::fromUtf8(e.what());
        } catch (...) {
            taken.failed = true;
        }
        return taken;
    }

private:
    struct Entry {
        int64_t index = 0;
        QFuture<QImage> image;
        bool standIn = false;
    };

    void produce() {
        std::shared_ptr<const StudioFramePlan> sourcePlan;
        std::unique_ptr<StudioFrameSource> source;
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] {
                return quit_ ||
                       (plan_ && std::max(next_, hint_) <= last_ && queue_.size() < ahead_);
            });
            if (quit_)
                return;
            next_ = std::max(next_, hint_);
            const std::shared_ptr<const StudioFramePlan> plan = plan_;
            const int64_t index = next_++;
            const uint64_t generation = generation_;
            const QSize target = target_;
            const bool standIn = std::exchange(standIn_, -1) == index;
            lock.unlock();

            // The decoders belong to a composition; a new look keeps them (and their
            // position in the files) unless it changes whether a camera is drawn.
            if (!source || sourcePlan->composition != plan->composition ||
                sourcePlan->renderer->hasCamera() != plan->renderer->hasCamera() ||
                sourcePlan->segmenter != plan->segmenter) {
                source = plan->makeSource();
                sourcePlan = plan;
            }
            source->setScreenScale(previewScale(*plan, target));
            if (standIn) {
                // Shown at once; the exact frame follows from where its decoding stands.
                std::optional<StudioFrameSource::SourceFrames> near;
                try {
                    near = source->nearFrames(plan->frameSeconds(index));
                } catch (...) {
                    // The exact frame says what went wrong.
                }
                if (near) {
                    QFuture<QImage> drawn =
                        Async::run([frames = std::move(*near), plan,
                                    target] { return draw(frames, *plan, target); },
                                   &pool_);
                    lock.lock();
                    if (generation == generation_ && !quit_)
                        queue_.push_back({index, drawn, true});
                    lock.unlock();
                }
            }
            QFuture<QImage> image;
            try {
                // A seek, a new look or the end overtakes a long decoding (a frame far from
                // its key frame): its frame would be dropped anyway.
                const StudioFrameSource::SourceFrames frames =
                    source->sourceFrames(plan->frameSeconds(index), [this, generation] {
                        return quit_ || generation_ != generation;
                    });
                image = Async::run([frames, plan, target] { return draw(frames, *plan, target); },
                                   &pool_);
            } catch (...) {
                image = Async::failed<QImage>(std::current_exception());
            }

            lock.lock();
            if (generation == generation_ && !quit_)
                queue_.push_back({index, image});
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> queue_;
    std::shared_ptr<const StudioFramePlan> plan_;
    // Changed under the mutex; read without it by a decoding that may stop.
    std::atomic<uint64_t> generation_ = 0;
    int64_t next_ = 0;
    int64_t last_ = -1;
    int64_t hint_ = 0;
    int64_t standIn_ = -1; // the frame drawn first from the nearest pictures, -1: none
    QSize target_;
    size_t ahead_ = kAhead;
    std::atomic<bool> quit_ = false;
    QThreadPool pool_;
    std::thread thread_;
};

StudioPlayer::StudioPlayer(bool sound, QObject* parent)
    : QObject(parent)
    , sound_(sound)
    , pipeline_(std::make_unique<FramePipeline>())
    , clock_(std::make_unique<PlaybackClock>()) {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(4);
    connect(&ticker_, &QTimer::timeout, this, &StudioPlayer::tick);
    observer_.setTimerType(Qt::PreciseTimer);
    observer_.setInterval(1000 / 30);
    connect(&observer_, &QTimer::timeout, this, [this] { Q_EMIT timeChanged(currentTime()); });
}

StudioPlayer::~StudioPlayer() {
    pipeline_.reset();
    clock_.reset();
}

void StudioPlayer::replaceItem(std::shared_ptr<const StudioFramePlan> plan) {
    const bool wasPlaying = playing_;
    playing_ = false;
    observer_.stop();
    plan_ = std::move(plan);
    std::shared_ptr<const StudioComposer::Result> composition =
        plan_ ? plan_->composition : nullptr;
    PlaybackClock::SoundOpener open;
    if (sound_ && composition)
        open = [composition] { return std::make_unique<CompositionSound>(composition); };
    clock_ = std::make_unique<PlaybackClock>(std::move(open));
    shown_ = 0;
    dropped_ = 0;
    shownIndex_ = -1;
    recent_.clear();
    error_.reset();
    if (wasPlaying)
        Q_EMIT playingChanged();
    setStatus(Status::unknown);
    if (!plan_) {
        pipeline_->restart(nullptr, 0, -1, target_);
        awaited_ = -1;
        if (auto done = std::exchange(seekDone_, {}))
            QTimer::singleShot(0, this, std::move(done));
        return;
    }
    seek(0);
}

void StudioPlayer::replaceLook(std::shared_ptr<const StudioFramePlan> plan) {
    if (!plan_ || !plan || plan->composition != plan_->composition) {
        replaceItem(std::move(plan));
        return;
    }
    plan_ = std::move(plan);
    redraw();
}

void StudioPlayer::redraw() {
    recent_.clear();
    const int64_t index = indexAt(currentTime());
    if (playing_ && awaited_ < 0) {
        // Frames already drawn keep playing; the new ones start with the next frame.
        restartFrames(index + 1, true);
        return;
    }
    awaited_ = index;
    restartFrames(index, playing_);
    ticker_.start();
}

double StudioPlayer::duration() const {
    return plan_ && plan_->composition ? plan_->composition->seconds() : 0;
}

double StudioPlayer::currentTime() const {
    if (!plan_)
        return 0;
    return std::clamp(clock_->position(), 0.0, duration());
}

int64_t StudioPlayer::indexAt(double seconds) const {
    return plan_ ? plan_->frameAt(seconds) : -1;
}

void StudioPlayer::restartFrames(int64_t index, bool continuous, bool standIn) {
    if (!plan_ || index < 0) {
        pipeline_->restart(nullptr, 0, -1, target_);
        return;
    }
    const int64_t last = continuous ? plan_->frameCount() - 1 : index;
    pipeline_->restart(plan_, index, last, target_, standIn);
}

void StudioPlayer::play() {
    if (!plan_ || playing_)
        return;
    playing_ = true;
    const int64_t index = indexAt(currentTime());
    if (awaited_ < 0 && index == shownIndex_) {
        clock_->play();
        restartFrames(index + 1, true);
    } else {
        // The clock waits for the first frame, so playing starts without dropping frames.
        awaited_ = index;
        restartFrames(index, true);
    }
    ticker_.start();
    observer_.start();
    Q_EMIT playingChanged();
}

void StudioPlayer::pause() {
    if (!playing_)
        return;
    playing_ = false;
    clock_->pause();
    observer_.stop();
    const int64_t index = indexAt(currentTime());
    if (index != shownIndex_ && index >= 0) {
        // The paused frame is the one of the paused time.
        awaited_ = index;
        restartFrames(index, false);
        ticker_.start();
    } else if (awaited_ < 0) {
        restartFrames(-1, false);
        ticker_.stop();
    } else {
        restartFrames(awaited_, false);
    }
    Q_EMIT timeChanged(currentTime());
    Q_EMIT playingChanged();
}

void StudioPlayer::seek(double seconds, std::function<void()> done) {
    if (auto overtaken = std::exchange(seekDone_, {}))
        QTimer::singleShot(0, this, std::move(overtaken));
    if (!plan_) {
        if (done)
            QTimer::singleShot(0, this, std::move(done));
        return;
    }
    const double t = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration());
    // While the frame is drawn the clock holds, so a playing seek goes on from that frame.
    clock_->pause();
    clock_->seek(t);
    const int64_t index = indexAt(t);
    seekDone_ = std::move(done);
    if (index < 0) {
        awaited_ = -1;
        if (playing_)
            clock_->play();
        if (auto finished = std::exchange(seekDone_, {}))
            QTimer::singleShot(0, this, std::move(finished));
    } else if (const QImage* kept = recentFrame(index)) {
        awaited_ = -1;
        show(index, QImage(*kept));
        if (playing_) {
            clock_->play();
            restartFrames(index + 1, true);
            ticker_.start();
        } else {
            restartFrames(-1, false);
        }
        if (auto finished = std::exchange(seekDone_, {}))
            QTimer::singleShot(0, this, std::move(finished));
    } else {
        awaited_ = index;
        const std::optional<int64_t> near = nearestRecent(index);
        if (near) {
            frame_ = *recentFrame(*near);
            frameTime_ = plan_->frameSeconds(*near);
            Q_EMIT frameChanged();
        }
        restartFrames(index, playing_, !near);
        ticker_.start();
    }
    Q_EMIT timeChanged(t);
}

void StudioPlayer::show(int64_t index, QImage image) {
    frame_ = std::move(image);
    frameTime_ = plan_->frameSeconds(index);
    shownIndex_ = index;
    ++shown_;
    remember(index, frame_);
    if (status_ != Status::ready)
        setStatus(Status::ready);
    Q_EMIT frameChanged();
}

void StudioPlayer::remember(int64_t index, const QImage& image) {
    std::erase_if(recent_, [&](const auto& kept) { return kept.first == index; });
    recent_.emplace_front(index, image);
    qsizetype bytes = 0;
    for (const auto& kept : recent_)
        bytes += kept.second.sizeInBytes();
    while (recent_.size() > 1 && (recent_.size() > kRecentFrames || bytes > kRecentBytes)) {
        bytes -= recent_.back().second.sizeInBytes();
        recent_.pop_back();
    }
}

const QImage* StudioPlayer::recentFrame(int64_t index) const {
    for (const auto& kept : recent_)
        if (kept.first == index)
            return &kept.second;
    return nullptr;
}

std::optional<int64_t> StudioPlayer::nearestRecent(int64_t index) const {
    std::optional<int64_t> nearest;
    for (const auto& kept : recent_)
        if (std::abs(kept.first - index) <= kNearFrames &&
            (!nearest || std::abs(kept.first - index) < std::abs(*nearest - index)))
            nearest = kept.first;
    return nearest;
}

void StudioPlayer::setTargetSize(QSize devicePixels) {
    if (devicePixels == target_)
        return;
    target_ = devicePixels;
    if (plan_)
        redraw();
}

void StudioPlayer::tick() {
    if (!plan_) {
        ticker_.stop();
        return;
    }
    if (playing_ && awaited_ < 0 && clock_->position() >= duration()) {
        reachedEnd();
        return;
    }
    const int64_t due = awaited_ >= 0 ? awaited_ : indexAt(currentTime());
    if (due < 0) {
        ticker_.stop();
        return;
    }
    if (playing_ && awaited_ < 0)
        pipeline_->hint(due);
    if (const std::optional<FramePipeline::Taken> taken = pipeline_->take(due)) {
        if (taken->standIn) {
            // Shown until the frame itself is drawn; the seek is not over yet.
            if (!taken->failed) {
                frame_ = taken->image;
                frameTime_ = plan_->frameSeconds(taken->index);
                Q_EMIT frameChanged();
            }
            return;
        }
        if (taken->failed) {
            if (status_ == Status::unknown) {
                if (!taken->error.isEmpty())
                    error_ = taken->error;
                setStatus(Status::failed);
            }
        } else {
            if (playing_ && awaited_ < 0 && shownIndex_ >= 0 && taken->index > shownIndex_ + 1)
                dropped_ += int(taken->index - shownIndex_ - 1);
            show(taken->index, taken->image);
        }
        if (awaited_ >= 0 && taken->index >= awaited_) {
            awaited_ = -1;
            if (playing_)
                clock_->play();
            if (auto done = std::exchange(seekDone_, {}))
                done();
        }
    }
    if (!playing_ && awaited_ < 0)
        ticker_.stop();
}

void StudioPlayer::reachedEnd() {
    // The movie stops on its last frame, as a player does at the end of its item.
    pause();
    seek(duration());
}

void StudioPlayer::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT statusChanged();
}

bool StudioPlayer::waitForFrame(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (awaited_ >= 0 || (ticker_.isActive() && !playing_)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
