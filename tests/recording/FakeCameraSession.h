#pragma once

#include "platform/capture/CameraSession.h"
#include "platform/clock/HostClock.h"
#include "platform/media/MediaReader.h"

#include <QList>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

// A camera or capture device without hardware: it records how it was opened and closed, can
// take its time to open or refuse to, and while open plays a clip (looped) at its frame
// rate on its own thread, as a device's reader would.
class FakeCameraSession : public CameraSession {
public:
    ~FakeCameraSession() override { stop(); }

    void start(const QString& device) override {
        if (openDelayMs > 0)
            QThread::msleep(openDelayMs);
        if (refusal)
            throw *refusal;
        stop();
        opened = device;
        ++starts;
        running = true;
        *live = true;
        if (clip.isEmpty())
            return;
        stopping = false;
        player = std::thread([this] {
            for (int i = 0; !stopping; ++i) {
                deliver({clip[i % clip.size()], HostClock::now()});
                QThread::msleep(1000 / fps);
            }
        });
    }
    void stop() override {
        stopping = true;
        if (player.joinable())
            player.join();
        if (running.exchange(false))
            ++stops;
        *live = false;
    }
    bool isRunning() const override { return running; }
    void setFrameHandler(FrameHandler h) override {
        QMutexLocker lock(&mutex);
        handler = std::move(h);
    }

    // Hands one frame to whoever listens, as the reader thread would.
    void deliver(const CameraFrame& frame) {
        FrameHandler h;
        {
            QMutexLocker lock(&mutex);
            h = handler;
        }
        if (h)
            h(frame);
    }

    // The first `count` frames of a test pattern clip made by the ffmpeg command line.
    static QList<QImage> testPattern(const QString& folder, int count = 30,
                                     QSize size = {320, 240}) {
        const QString path = folder + "/pattern.mp4";
        QProcess ffmpeg;
        ffmpeg.start(
            "ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc=size=%1x%2:rate=30").arg(size.width()).arg(size.height()),
             "-t", "1", "-pix_fmt", "yuv420p", path});
        ffmpeg.waitForFinished(60000);
        QList<QImage> frames;
        auto reader = MediaReader::open(path);
        for (int i = 0; i < count; ++i)
            if (auto frame = reader->frameAt(i / 30.0))
                frames << frame->convertToFormat(QImage::Format_RGB32);
        return frames;
    }

    int openDelayMs = 0;
    std::optional<CameraError> refusal;
    QList<QImage> clip;
    int fps = 30;
    QString opened;
    std::atomic<int> starts{0}, stops{0};
    std::atomic<bool> running{false};
    // Whether the device is open, readable after the session is gone.
    std::shared_ptr<std::atomic<bool>> live = std::make_shared<std::atomic<bool>>(false);

private:
    QMutex mutex;
    FrameHandler handler;
    std::thread player;
    std::atomic<bool> stopping{false};
};
