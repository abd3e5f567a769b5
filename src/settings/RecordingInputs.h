#pragma once

#include "platform/capture/DeviceProbe.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// What the Recording page shows of the machine: the microphones and cameras, and whether
// typed keys can be seen. Reading them blocks (the sound server, device nodes, the X
// server), so they are read on workers and kept between page rebuilds; a page shows what
// is known at once and follows the signals. Lives as long as the settings window's
// controller. GUI thread only.
class RecordingInputs : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::function<QFuture<QList<MediaDeviceInfo>>()> microphones;
        std::function<QFuture<QList<MediaDeviceInfo>>()> cameras;
        std::function<QFuture<bool>()> keystrokes;

        static Sources system();
    };

    // Lists read within this time are not read again for a new page.
    static constexpr int kFreshMs = 3000;

    explicit RecordingInputs(Sources sources, QObject* parent = nullptr);
    ~RecordingInputs() override;

    const QList<MediaDeviceInfo>& microphones() const { return microphones_; }
    const QList<MediaDeviceInfo>& cameras() const { return cameras_; }
    // Whether typed keys of other applications can be seen; none until first checked.
    std::optional<bool> keystrokes() const { return keystrokes_; }

    // Reads both lists again unless a read runs or (without `force`) the last one is fresh.
    void refreshDevices(bool force = false);
    // Checks the keys again unless a check runs.
    void refreshKeystrokes();

Q_SIGNALS:
    // A read of the lists finished with lists that differ from those shown.
    void devicesChanged();
    // A check of the keys finished with another answer than before.
    void keystrokesChanged();

private:
    Sources sources_;
    QList<MediaDeviceInfo> microphones_;
    QList<MediaDeviceInfo> cameras_;
    std::optional<bool> keystrokes_;
    QElapsedTimer devicesRead_;
    bool readingDevices_ = false;
    bool checkingKeys_ = false;
};
