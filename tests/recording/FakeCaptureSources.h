/*
 * Produces screen frames and audio buffers from threads of its own, so a recorder can run against
 * it in real time. The factory methods hand out sources that keep a reference to this object,
 * which therefore has to outlive them. Each source works from start() to stop() and calls its
 * handlers on its own thread. The atomics here are shared between the test and those threads: some
 * steer the sources, the others count what was made, what is running and which chimes were played.
 */
#pragma once

// Capture sources without a display or a sound server, for recorder tests: frames of a
// moving bar and a 440 Hz tone, paced on the host clock, with failures on demand.
// Header-only (the recorder driver uses it too).
#include "core/UserError.h"
#include "platform/clock/HostClock.h"
#include "recording/core/CaptureSources.h"

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

class FakeCaptureSources final : public CaptureSources {
public:
    // Serves as both the captured area and the pixel size, so the fake screen has a scale of 1.
    QSize size{320, 240};
    // Frame sources tick but never deliver a complete frame (a still screen that never
    // showed its first frame).
    std::atomic<bool> withholdFrames{false};
    std::atomic<int> frameSourcesMade{0};
    std::atomic<int> frameSourcesRunning{0};
    std::atomic<int> audioSourcesRunning{0};
    std::atomic<int> startChimes{0}, stopChimes{0};
    // A frame source told to stop goes on delivering for this long first (a recorder whose
    // worker gets to the end of a segment late).
    std::atomic<int> stopLagMs{0};

    // The running frame source reports this failure at its next tick.
    void failFrameSource(const QString& message) {
        // The message is stored before the flag is raised. The ticking thread reads it only after
        // seeing the flag, so this order keeps it from reading a half-written string.
        failure_ = message;
        failNow_ = true;
    }

    Screen screen(DisplayID, const std::optional<QRectF>&, const QList<quint32>&,
                  const RecordingOptions& options) override {
        Screen screen;
        screen.settings.area = QRect(QPoint(0, 0), size);
        screen.settings.fps = options.fps;
        screen.pixelSize = size;
        return screen;
    }

    std::unique_ptr<ScreenFrameSource> frameSource(const ScreenFrameSettings& settings) override {
        ++frameSourcesMade;
        return std::make_unique<Frames>(*this, settings);
    }

    std::unique_ptr<AudioSource> audioSource(AudioSourceKind kind,
                                             const std::optional<QString>&) override {
        // System sound is stereo and every other kind is mono, so both channel layouts can be
        // exercised.
        return std::make_unique<Tone>(*this, kind == AudioSourceKind::system ? 2 : 1);
    }

    std::exception_ptr frameSourceError(FrameSourceFailure, const QString& message) override {
        return std::make_exception_ptr(UserError(message));
    }

    void playStart() override { ++startChimes; }
    void playStop() override { ++stopChimes; }

private:
    // Sleeps until `deadline` (host clock) unless stopping.
    static void waitUntil(double deadline) {
        // A deadline already past returns at once, which lets a late loop catch up.
        const double wait = deadline - HostClock::now();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    // One object serves one run: stopping_ is never cleared, so a loop started again after stop()
    // would end immediately.
    class Frames final : public ScreenFrameSource {
    public:
        Frames(FakeCaptureSources& owner, const ScreenFrameSettings& settings)
            : owner_(owner)
            , settings_(settings) {}
        ~Frames() override { stop(); }

        void start(FrameHandler onFrame, FailureHandler onFailure) override {
            ++owner_.frameSourcesRunning;
            running_ = true;
            // The handlers are captured by value, because the thread goes on using them after
            // start() has returned.
            thread_ = std::thread([this, onFrame, onFailure] {
                // The lower bound of 1 avoids dividing by zero when no frame rate is set.
                const double interval = 1.0 / std::max(1, settings_.fps);
                double deadline = HostClock::now();
                for (int tick = 0; !stopping_; ++tick) {
                    // Taking the flag with exchange makes one request fail one source once. The
                    // thread then ends, but the running count drops only when stop() is called.
                    if (owner_.failNow_.exchange(false)) {
                        onFailure(FrameSourceFailure::connectionLost, owner_.failure_);
                        return;
                    }
                    ScreenFrame frame;
                    frame.hostTime = HostClock::now();
                    if (!owner_.withholdFrames) {
                        QImage image(settings_.area.size(), QImage::Format_RGB32);
                        image.fill(QColor(30, 40, 60));
                        // The bar moves 4 pixels a tick and wraps before leaving the picture: at
                        // width 320 it is back at 0 on tick 76, as 76 × 4 = 304 = 320 − 16. The
                        // bound of 1 keeps the modulo valid for narrow images. The temporary
                        // painter ends with this statement, before the image is handed on.
                        QPainter(&image).fillRect(
                            QRect((tick * 4) % std::max(1, image.width() - 16), 0, 16,
                                  image.height()),
                            Qt::white);
                        frame.image = image;
                        frame.complete = true;
                    }
                    onFrame(frame);
                    // Steps from the previous deadline, not from now, so the time spent drawing
                    // and in the handler does not add up to drift.
                    deadline += interval;
                    waitUntil(deadline);
                }
            });
        }
        void stop() override {
            // The lag comes before stopping_ is set, so frames keep flowing during it. A second
            // stop(), such as the destructor's, skips it.
            if (thread_.joinable() && !stopping_)
                std::this_thread::sleep_for(std::chrono::milliseconds(owner_.stopLagMs));
            stopping_ = true;
            if (thread_.joinable())
                thread_.join();
            // Lowers the count once however often stop() is called, and not at all if start()
            // never ran.
            if (running_.exchange(false))
                --owner_.frameSourcesRunning;
        }
        void setIncludedWindows(const QList<quint64>&) override {}
        bool lastFrameComposed() const override { return false; }

    private:
        FakeCaptureSources& owner_;
        ScreenFrameSettings settings_;
        std::thread thread_;
        std::atomic<bool> stopping_{false}, running_{false};
    };

    class Tone final : public AudioSource {
    public:
        Tone(FakeCaptureSources& owner, int channels)
            : owner_(owner)
            , channels_(channels) {}
        ~Tone() override { stop(); }

        void start(BufferHandler onBuffer, FailureHandler) override {
            ++owner_.audioSourcesRunning;
            running_ = true;
            thread_ = std::thread([this, onBuffer] {
                constexpr int rate = 48000, frames = 480;
                std::vector<float> buffer(size_t(frames * channels_));
                const double begin = HostClock::now();
                // Time is derived from the count of frames sent, so rounding does not build up,
                // and the sine's phase runs on from one buffer to the next without a click.
                for (qint64 at = 0; !stopping_; at += frames) {
                    for (int f = 0; f < frames; ++f)
                        for (int c = 0; c < channels_; ++c)
                            buffer[size_t(f * channels_ + c)] =
                                0.3f *
                                float(std::sin(2 * std::numbers::pi * 440 * double(at + f) / rate));
                    const double time = begin + double(at) / rate;
                    // Each buffer is delivered when its last frame would have been heard, but
                    // stamped with its first: the third has at = 960, is stamped begin + 0.02 s
                    // and arrives at begin + 0.03 s.
                    waitUntil(time + double(frames) / rate);
                    onBuffer(AudioSamples{buffer.data(), frames, channels_, rate}, time);
                }
            });
        }
        void stop() override {
            if (thread_.joinable() && !stopping_)
                std::this_thread::sleep_for(std::chrono::milliseconds(owner_.stopLagMs));
            stopping_ = true;
            if (thread_.joinable())
                thread_.join();
            if (running_.exchange(false))
                --owner_.audioSourcesRunning;
        }
        int channels() const override { return channels_; }

    private:
        FakeCaptureSources& owner_;
        int channels_;
        std::thread thread_;
        std::atomic<bool> stopping_{false}, running_{false};
    };

    // Not atomic itself; failNow_ guards it.
    QString failure_;
    std::atomic<bool> failNow_{false};
};
