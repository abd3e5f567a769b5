#pragma once

#include "platform/capture/DeviceProbe.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AudioSource;
class Navigator;
class CameraSession;
class DeviceRecorderView;
class QTimer;
class QWidget;
class WindowKeeper;

// The window that records a video capture device: an HDMI capture stick, or a phone or
// tablet mirrored into a V4L2 loopback device. It lists the devices, shows the chosen one,
// records its picture (and the sound of the same USB device, when it has one) to a
// temporary movie, imports it into the library for the Studio, writes a project that draws a
// device frame without zoom or pointer, and opens the Studio on it. At most one window.
// GUI thread only.
class DeviceRecorderController : public QObject {
    Q_OBJECT
public:
    // What the window reaches; the shell hands in the real ones, tests fakes.
    struct Environment {
        // The capture devices connected now (read on a worker).
        std::function<QFuture<QList<MediaDeviceInfo>>()> devices;
        // Whether video devices may be opened at all.
        std::function<QFuture<DeviceProbe::CameraAccess>()> access;
        // A reader for one device.
        std::function<std::unique_ptr<CameraSession>()> makeSession;
        // The sound of a device, or null when it has none.
        std::function<std::unique_ptr<AudioSource>(const QString& deviceID)> sound;
        // Copies the movie into the library for the Studio: the copy, or none (failure shown).
        std::function<QFuture<std::optional<QString>>(const QString& path)> importForStudio;
        // Writes the device project beside the imported video; the failure's text, or none.
        std::function<std::optional<QString>(const QString& video)> writeProject;
        // The Studio opens on the imported video through it.
        Navigator* navigator = nullptr;
        // Watched for video nodes coming and going.
        QString deviceFolder = QStringLiteral("/dev");
        // Where the temporary movie is written.
        QString temporaryFolder;
    };

    // The real environment, apart from the three calls into the library and the Studio.
    static Environment linuxEnvironment();

    // Brings the window kept by `windows` to the front, creating it and starting discovery
    // the first time.
    static void show(WindowKeeper& windows, const Environment& environment);
    // The controller of the open window of `windows`; null while none is open.
    static DeviceRecorderController* current(const WindowKeeper& windows);
    // The capture devices connected now.
    static QFuture<QList<MediaDeviceInfo>> connectedDevices();

    ~DeviceRecorderController() override;

    QWidget& window() const;
    const QList<MediaDeviceInfo>& devices() const { return devices_; }
    const std::optional<QString>& selectedID() const { return selectedID_; }
    bool isRecording() const { return recording_; }
    double elapsed() const { return elapsed_; }
    const QString& status() const { return status_; }
    const QImage& preview() const { return preview_; }

    // Chooses a device (none: no device); ignored while recording.
    void select(const std::optional<QString>& id);
    // Starts a recording when a device delivers pictures, or stops the running one.
    void toggleRecording();
    // Reads the device list again.
    void refresh();
    // The window is closing: a running recording is stopped and still imported.
    void windowWillClose();

    static inline const QString kTitle = QStringLiteral("Record a Capture Device");

Q_SIGNALS:
    // The model changed (devices, selection, recording, elapsed time, status, preview).
    void changed();
    // A recording ended and its import, project and Studio opening are done (or failed).
    void recordingFinished(bool imported);

private:
    DeviceRecorderController(WindowKeeper& windows, Environment environment);
    void start();
    void devicesRead(const QList<MediaDeviceInfo>& devices);
    void stopRecording();
    void setStatus(const QString& status);

    struct Recording;
    // The recording the reader thread appends to; shared with the reader's handler, which
    // may outlive the controller by one frame.
    struct Slot;
    QPointer<WindowKeeper> windows_;
    Environment environment_;
    std::unique_ptr<CameraSession> session_;
    DeviceRecorderView* view_ = nullptr;
    QTimer* timer_ = nullptr;
    QList<MediaDeviceInfo> devices_;
    std::optional<QString> selectedID_;
    bool recording_ = false;
    double elapsed_ = 0;
    double started_ = 0;
    QString status_;
    QImage preview_;
    std::shared_ptr<Slot> slot_;
    std::shared_ptr<std::atomic<bool>> previewPending_;
    bool closed_ = false;
};
