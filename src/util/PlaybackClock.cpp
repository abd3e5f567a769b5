/*
 * Plays a sound on its own thread and takes the playback position from it, with a monotonic timer
 * as the fallback. PlaybackClock queues calls to AudioOutputWorker, which owns the sink and the
 * AudioFeed the sink pulls samples from; a 10 ms timer there stores the played time in an atomic
 * that position() reads. Each started play or seek gets a new generation number, and the worker's
 * time counts only while its number matches. Queued calls run in order, so open() comes before the
 * first play().
 */
#include "util/PlaybackClock.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/AudioStream.h"

#include <QIODevice>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>

namespace {
constexpr int kRate = PlaybackClock::kSampleRate;
constexpr int kChannels = PlaybackClock::kChannels;
} // namespace

// Pulls decoded sound for the sink, on the audio thread.
class AudioFeed final : public QIODevice {
public:
    explicit AudioFeed(std::unique_ptr<AudioStream> stream)
        : stream_(std::move(stream)) {}
    bool isSequential() const override { return true; }
    // Never reports zero, since readData can always supply sound or silence.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }
    void seek(double seconds) { stream_->seek(seconds); }
    std::atomic<bool> muted{false};

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // A frame is 4 bytes, two 16-bit samples, so 4096 bytes ask for 1024 frames. A remainder
        // smaller than a frame is left out, which keeps the channels aligned.
        const int frames = int(maxSize / qint64(sizeof(int16_t) * kChannels));
        if (frames <= 0)
            return 0;
        samples_.clear();
        // The stream is read even while muted, so that it keeps pace with the clock and unmuting
        // picks up at the current position.
        const int got = stream_->read(samples_, frames);
        // After the end of the sound, silence keeps the clock going up to the picture's end.
        samples_.resize(size_t(frames) * kChannels, 0);
        // With 300 of 1024 frames read, zeroing starts at sample 600; when muted it starts at 0.
        if (muted || got < frames)
            std::fill(samples_.begin() + (muted ? 0 : long(got) * kChannels), samples_.end(), 0);
        const qint64 bytes = qint64(samples_.size() * sizeof(int16_t));
        memcpy(data, samples_.data(), size_t(bytes));
        return bytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<AudioStream> stream_;
    std::vector<int16_t> samples_;
};

// Owns the sink and the feed on the audio thread; publishes how much has been played.
class AudioOutputWorker : public QObject {
public:
    explicit AudioOutputWorker(PlaybackClock::SoundOpener open)
        : open_(std::move(open)) {}

    // The members below run on the audio thread.
    void open() {
        try {
            feed_ = std::make_unique<AudioFeed>(open_());
        } catch (const std::exception&) {
            return; // no readable sound: the monotonic clock runs
        }
        // A 0.1 s buffer; without an output device the monotonic clock runs.
        sink_ = AudioOutput::openDefault(kRate, kChannels,
                                         kRate * kChannels * int(sizeof(int16_t)) / 10);
        if (!sink_)
            return;
        feed_->open(QIODevice::ReadOnly);
        // Created here rather than in the constructor, so that the timer belongs to the audio
        // thread and fires in its event loop.
        poll_ = std::make_unique<QTimer>();
        poll_->setInterval(10);
        QObject::connect(poll_.get(), &QTimer::timeout, poll_.get(), [this] { publish(); });
    }
    void play(double from, int generation) {
        if (!sink_)
            return;
        sink_->stop();
        feed_->seek(from);
        origin_ = from;
        playedUs_ = 0;
        if (!sink_->start(feed_.get())) {
            generation_ = -1;
            return;
        }
        // Set last: once the GUI thread sees this number, origin_ and playedUs_ already describe
        // the new start.
        generation_ = generation;
        poll_->start();
    }
    void pause() {
        if (sink_)
            sink_->stop();
        if (poll_)
            poll_->stop();
        generation_ = -1;
    }
    void close() {
        // The sink pulls from the feed, so it must go before the feed does.
        poll_.reset();
        sink_.reset();
        feed_.reset();
    }
    void setMuted(bool muted) {
        if (feed_)
            feed_->muted = muted;
    }

    // Read on the GUI thread: the playing generation (-1: none) and its time.
    int generation() const { return generation_; }
    // Started at 12.5 with 250000 µs played, this gives 12.75.
    double time() const { return origin_ + double(playedUs_) / 1e6; }

private:
    void publish() {
        if (sink_)
            playedUs_ = sink_->playedMicroseconds();
    }

    PlaybackClock::SoundOpener open_;
    std::unique_ptr<AudioFeed> feed_;
    std::unique_ptr<AudioOutput> sink_;
    std::unique_ptr<QTimer> poll_;
    std::atomic<int> generation_{-1};
    std::atomic<double> origin_{0};
    std::atomic<qint64> playedUs_{0};
};

PlaybackClock::PlaybackClock(const QString& audioPath, QObject* parent)
    : PlaybackClock(audioPath.isEmpty() ? SoundOpener() : SoundOpener([audioPath] {
                        return AudioStream::open(audioPath, kRate, kChannels);
                    }),
                    parent) {}

PlaybackClock::PlaybackClock(SoundOpener open, QObject* parent)
    : QObject(parent) {
    monotonic_.start();
    if (!open)
        return;
    // Without an opener this point is not reached: thread_ and worker_ stay null, which the other
    // methods check before using them.
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Vistrel.player.audio"));
    worker_ = new AudioOutputWorker(std::move(open));
    worker_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->open(); });
}

PlaybackClock::~PlaybackClock() {
    if (!thread_)
        return;
    // Blocks until the timer, sink and feed are destroyed on the audio thread, which needs its
    // event loop still running. The worker itself is deleted only after the thread has finished.
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

void PlaybackClock::play() {
    if (playing_)
        return;
    playing_ = true;
    monotonic_.restart();
    startSound();
}

void PlaybackClock::pause() {
    if (!playing_)
        return;
    // Must be read before playing_ is cleared, because position() then returns the old base_.
    base_ = position();
    playing_ = false;
    if (worker_)
        QMetaObject::invokeMethod(worker_, [w = worker_] { w->pause(); });
}

void PlaybackClock::seek(double seconds) {
    // Negative times become 0; there is no upper bound, as the clock does not know the media's
    // length.
    base_ = std::max(0.0, seconds);
    monotonic_.restart();
    if (playing_)
        startSound();
}

void PlaybackClock::startSound() {
    // Raised before the call is queued, so the old sound time is ignored at once: while the worker
    // still reports 2 and this is 3, position() uses the timer.
    ++generation_;
    if (worker_)
        QMetaObject::invokeMethod(
            worker_, [w = worker_, from = base_, g = generation_] { w->play(from, g); });
}

void PlaybackClock::setMuted(bool muted) {
    if (worker_)
        QMetaObject::invokeMethod(worker_, [w = worker_, muted] { w->setMuted(muted); });
}

bool PlaybackClock::drivenBySound() const {
    // Until the audio thread has started the current play or seek, the monotonic clock
    // stands in.
    return playing_ && worker_ && worker_->generation() == generation_;
}

double PlaybackClock::position() const {
    if (!playing_)
        return base_;
    if (drivenBySound())
        return worker_->time();
    return base_ + double(monotonic_.nsecsElapsed()) / 1e9;
}
