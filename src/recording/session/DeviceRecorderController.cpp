/*
 * Runs a capture device from discovery to a finished movie opened in the Studio. The GUI thread
 * owns the state and the view, a one-thread pool opens and closes the reader, and the reader's
 * frame handler feeds both the running recording and the preview. The handler finds the recording
 * through a shared slot: starting puts one in, stopping takes it out and then finishes, imports
 * and opens the movie in a chain that does not need the window. Closing stops a recording first,
 * then hands the session to the pool for its last step.
 */
#include "recording/session/DeviceRecorderController.h"

#include "core/AppPaths.h"
#include "core/Async.h"
#include "core/FailureMessage.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "design/WindowKeeper.h"
#include "platform/capture/CameraSession.h"
#include "platform/clock/HostClock.h"
#include "platform/media/AudioSource.h"
#include "platform/media/SegmentWriter.h"
#include "recording/session/DeviceRecorderView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <atomic>

namespace {

const QString kWindowKind = QStringLiteral("device-recorder");
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kNoDevice = QStringLiteral(
    "Connect an HDMI capture device, or mirror a phone into a video loopback device.");
const QString kDenied = QStringLiteral(
    "Vistrel may not open video devices. Add your user to the “video” group, then log in "
    "again.");

// The one session's reader runs off the GUI thread; opening and closing it waits for the
// device, so it happens on a worker of its own, one step after the other.
QThreadPool& sessionThread() {
    // The pool is never deleted, so no static destructor waits for a device at exit. With one
    // thread, starts and stops run in the order they were queued.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

// The recording under way: the reader thread appends pictures, the sound thread samples.
struct DeviceRecorderController::Recording {
    // Guards writer, which a worker sets, the reader and sound threads use, and the stop takes
    // away.
    QMutex mutex;
    QString path;
    std::unique_ptr<SegmentWriter> writer; // null until it is ready, and after the stop
    std::unique_ptr<AudioSource> sound;
};

// Holds the current recording behind a lock of its own, kept only while the pointer is copied or
// swapped. A caller of get() shares ownership, so a recording taken out meanwhile lives until that
// caller is done.
struct DeviceRecorderController::Slot {
    QMutex mutex;
    std::shared_ptr<Recording> recording;

    std::shared_ptr<Recording> get() {
        QMutexLocker lock(&mutex);
        return recording;
    }
    std::shared_ptr<Recording> exchange(std::shared_ptr<Recording> next) {
        QMutexLocker lock(&mutex);
        // After the swap next holds the former recording, which goes back to the caller.
        std::swap(recording, next);
        return next;
    }
};

DeviceRecorderController::Environment DeviceRecorderController::linuxEnvironment() {
    Environment environment;
    environment.devices = connectedDevices;
    environment.access = [] { return Async::run([] { return DeviceProbe::cameraAccess(); }); };
    environment.makeSession = [] { return CameraSession::create(); };
    environment.sound = [](const QString& deviceID) -> std::unique_ptr<AudioSource> {
        const std::optional<QString> source = DeviceProbe::soundSourceFor(deviceID);
        if (!source)
            return nullptr;
        return AudioSource::create(AudioSourceKind::microphone, source);
    };
    // Big files stay out of the runtime folder, which lives in memory.
    const QString cache = QDir::homePath() + QStringLiteral("/.cache");
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    // With XDG_CACHE_HOME set to /data/cache the movies go to /data/cache/Vistrel; unset or empty,
    // they go to .cache/Vistrel in the home folder.
    environment.temporaryFolder =
        (xdg.isEmpty() ? cache : QFile::decodeName(xdg)) + QStringLiteral("/Vistrel");
    return environment;
}

QFuture<QList<MediaDeviceInfo>> DeviceRecorderController::connectedDevices() {
    return Async::run([] { return DeviceProbe::cameras(); });
}

DeviceRecorderController* DeviceRecorderController::current(const WindowKeeper& windows) {
    return windows.first<DeviceRecorderController>();
}

void DeviceRecorderController::show(WindowKeeper& windows, const Environment& environment) {
    if (windows.raise(kWindowKind))
        return;
    auto* controller = new DeviceRecorderController(windows, environment);
    windows.opened(controller, &controller->window(), kWindowKind);
    controller->start();
}

DeviceRecorderController::DeviceRecorderController(WindowKeeper& windows, Environment environment)
    : windows_(&windows)
    , environment_(std::move(environment))
    , session_(environment_.makeSession())
    , slot_(std::make_shared<Slot>())
    , previewPending_(std::make_shared<std::atomic<bool>>(false)) {
    status_ = QStringLiteral("Looking for capture devices…");
    view_ = new DeviceRecorderView(*this);
    // The destructor deletes the view, so closing the window must not delete it as well.
    view_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(this, &DeviceRecorderController::changed, view_, &DeviceRecorderView::refresh);
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Taken from the clock instead of counting ticks, so late ticks add no error.
        elapsed_ = HostClock::now() - started_;
        Q_EMIT changed();
    });
    // Pictures go to the recording on the reader thread and to the preview (the newest
    // one) on the GUI thread.
    QPointer<DeviceRecorderController> self(this);
    auto pending = previewPending_;
    // The handler owns shares of the slot and the flag and holds the controller only as a guarded
    // pointer, so a late frame touches nothing that is already destroyed.
    session_->setFrameHandler([self, pending, slot = slot_](const CameraFrame& frame) {
        if (const std::shared_ptr<Recording> recording = slot->get()) {
            // The lock spans both the test and the append, so the stop cannot take the writer
            // between them.
            QMutexLocker lock(&recording->mutex);
            if (recording->writer)
                recording->writer->appendVideo(frame.image, frame.hostTime);
        }
        // At most one preview picture waits in the GUI thread's queue. While it waits, further
        // frames skip the preview, but they have already been offered to the recording above.
        if (pending->exchange(true))
            return;
        // Posted to the application because the controller may be gone by then; self is tested
        // only on the GUI thread, where the controller is deleted.
        QMetaObject::invokeMethod(
            qApp,
            [self, pending, image = frame.image] {
                // Cleared before the picture is stored, so the reader may queue the next one from
                // here on.
                pending->store(false);
                if (self) {
                    self->preview_ = image;
                    self->view_->update();
                }
            },
            Qt::QueuedConnection);
    });
}

DeviceRecorderController::~DeviceRecorderController() {
    delete view_;
}

QWidget& DeviceRecorderController::window() const {
    return *view_;
}

void DeviceRecorderController::setStatus(const QString& status) {
    status_ = status;
    Q_EMIT changed();
}

void DeviceRecorderController::start() {
    // The continuation runs on this object's thread and is dropped if the object is destroyed
    // first. When access is denied, neither the watcher nor any device read is set up.
    environment_.access().then(this, [this](DeviceProbe::CameraAccess access) {
        if (access == DeviceProbe::CameraAccess::denied) {
            setStatus(kDenied);
            return;
        }
        // Devices come and go as their nodes appear in the device folder; udev adds the
        // stable links a moment later, so the list is read again shortly after.
        auto* watcher = new QFileSystemWatcher({environment_.deviceFolder}, this);
        // Each folder change restarts the wait, so a burst gives one read: changes at 0, 100 and
        // 250 ms lead to a read at 650 ms.
        auto* settle = new QTimer(this);
        settle->setSingleShot(true);
        settle->setInterval(400);
        connect(watcher, &QFileSystemWatcher::directoryChanged, settle,
                qOverload<>(&QTimer::start));
        connect(settle, &QTimer::timeout, this, &DeviceRecorderController::refresh);
        refresh();
        // One more read at 1.5 s, whether or not the watcher reports a change.
        QTimer::singleShot(1500, this, &DeviceRecorderController::refresh);
    });
}

void DeviceRecorderController::refresh() {
    environment_.devices().then(
        this, [this](const QList<MediaDeviceInfo>& devices) { devicesRead(devices); });
}

void DeviceRecorderController::devicesRead(const QList<MediaDeviceInfo>& devices) {
    devices_ = devices;
    if (!devices_.isEmpty()) {
        // A selection that is still listed is kept, so rereading the list does not reopen the
        // device. If it is gone the first device takes over, except during a recording, when
        // select() does nothing.
        const bool listed = selectedID_ && std::any_of(devices_.begin(), devices_.end(),
                                                       [&](const MediaDeviceInfo& d) {
                                                           return d.id == *selectedID_;
                                                       });
        if (!listed)
            select(devices_.first().id);
    } else {
        // Set directly, since changed() is emitted once at the end for the list and the status
        // together.
        status_ = kNoDevice;
        if (!recording_)
            select(std::nullopt);
    }
    Q_EMIT changed();
}

void DeviceRecorderController::select(const std::optional<QString>& id) {
    if (recording_)
        return;
    selectedID_ = id;
    // An empty preview also blocks toggleRecording(), so no recording can start until a picture
    // arrives again.
    preview_ = QImage();
    // The jobs below use a bare pointer. That holds because windowWillClose() moves the session
    // into a later job on the same single thread, so it outlives the ones queued here.
    CameraSession* reader = session_.get();
    const auto device = std::find_if(devices_.begin(), devices_.end(),
                                     [&](const MediaDeviceInfo& d) { return id && d.id == *id; });
    // Reached for no id as well as for an id that is not in the list: either way the reader is
    // stopped.
    if (device == devices_.end()) {
        Async::run([reader] { reader->stop(); }, &sessionThread());
        Q_EMIT changed();
        return;
    }
    // Copied out because a refresh may replace devices_, and with it what the iterator points to,
    // before the job runs.
    const QString name = device->name;
    const QString node = device->id;
    Async::run([reader, node] { reader->start(node); }, &sessionThread())
        .then(this, [this, name](QFuture<void> opened) {
            try {
                // The future is already finished here; the call is made to rethrow what opening
                // the device threw.
                opened.waitForFinished();
                setStatus(QStringLiteral("Ready: ") + name);
            } catch (...) {
                setStatus(failureMessage(std::current_exception()));
            }
        });
    Q_EMIT changed();
}

void DeviceRecorderController::toggleRecording() {
    if (recording_) {
        stopRecording();
        return;
    }
    // Only a device that shows a picture can be recorded.
    if (!selectedID_ || preview_.isNull() || !session_->isRunning())
        return;
    auto recording = std::make_shared<Recording>();
    AppPaths::ensurePrivateFolder(environment_.temporaryFolder);
    recording->path = environment_.temporaryFolder + QStringLiteral("/device-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                      QStringLiteral(".mov");
    SegmentWriterSettings settings;
    // Clearing the lowest bit rounds down to even sizes, which video encoders commonly need: 1281
    // × 721 becomes 1280 × 720.
    settings.size = QSize(preview_.width() & ~1, preview_.height() & ~1);
    // Asked for before the writer is made, because the audio track has to be in its settings. A
    // device without sound gets a movie without that track.
    std::unique_ptr<AudioSource> sound = environment_.sound(*selectedID_);
    if (sound)
        settings.audio = {SegmentAudio::microphone};
    recording->sound = std::move(sound);
    // From here the reader thread sees the recording, but it skips frames while the writer is
    // null.
    slot_->exchange(recording);
    recording_ = true;
    started_ = HostClock::now();
    elapsed_ = 0;
    timer_->start();
    Q_EMIT changed();
    // The encoder opens on a worker; pictures before it is ready are not recorded.
    Async::run([recording, settings] {
        // Created outside the lock, so the reader thread is not held up while the encoder opens.
        auto writer = SegmentWriter::create(recording->path, settings);
        {
            QMutexLocker lock(&recording->mutex);
            recording->writer = std::move(writer);
        }
        AudioSource* sound = recording->sound.get();
        if (!sound)
            return;
        // The recording owns the sound source, and the source is handed this callback; a strong
        // pointer in it could keep both alive forever.
        std::weak_ptr<Recording> weak = recording;
        try {
            sound->start(
                [weak](const AudioSamples& samples, double hostTime) {
                    if (auto r = weak.lock()) {
                        QMutexLocker lock(&r->mutex);
                        if (r->writer)
                            r->writer->appendAudio(samples, hostTime, SegmentAudio::microphone);
                    }
                },
                {});
        } catch (const std::exception&) {
            // The picture is still worth recording without its sound.
        }
    }).then(this, [this, recording](QFuture<void> opened) {
        try {
            // Rethrows a failure to create the writer. The slot is compared first, so if the user
            // has already stopped this recording and begun another, the new one keeps running.
            opened.waitForFinished();
        } catch (...) {
            // The movie could not be started: the recording ends and says why.
            if (slot_->get() == recording)
                stopRecording();
            HUD::show(QStringLiteral("Device recording failed"),
                      failureMessage(std::current_exception()), kWarning, 2.5);
        }
    });
}

void DeviceRecorderController::stopRecording() {
    // Emptying the slot first keeps new frames away; a frame that already holds the recording is
    // sorted out by its mutex below. An empty slot ends the call early.
    const std::shared_ptr<Recording> recording = slot_->exchange(nullptr);
    recording_ = false;
    timer_->stop();
    Q_EMIT changed();
    if (!recording)
        return;
    // The rest runs whether or not the window is still open.
    const Environment environment = environment_;
    QPointer<DeviceRecorderController> self(this);
    const QString path = recording->path;
    Async::run([recording] {
        // Stopped before the lock is taken, because the sound callback takes the same mutex.
        if (recording->sound)
            recording->sound->stop();
        QMutexLocker lock(&recording->mutex);
        // The writer is moved out under the lock and finished after it is released, so a late
        // frame or sample finds null and returns instead of waiting for the file to be completed.
        std::unique_ptr<SegmentWriter> writer = std::move(recording->writer);
        lock.unlock();
        // False both when there was no writer and when finishing failed; the two share one
        // message.
        return writer && writer->finish();
    }).then(qApp, [environment, path, self](bool complete) {
        auto finished = [path, self](bool imported) {
            // Whatever happened, the temporary movie goes.
            QFile::remove(path);
            // The signal is skipped when the window has gone, while the import and the Studio
            // opening still happen.
            if (self)
                Q_EMIT self->recordingFinished(imported);
        };
        if (!complete) {
            HUD::show(QStringLiteral("Device recording failed"),
                      QStringLiteral("No picture came from the device."), kWarning, 2.5);
            finished(false);
            return;
        }
        environment.importForStudio(path).then(
            qApp, [environment, finished](QFuture<std::optional<QString>> imported) {
                // Stays empty when the import threw, which is reported here, and when it returned
                // none, which the import has reported itself.
                std::optional<QString> copy;
                try {
                    copy = imported.result();
                } catch (...) {
                    HUD::show(QStringLiteral("Device recording failed"),
                              failureMessage(std::current_exception()), kWarning, 2.5);
                }
                // A failed import has said why.
                if (!copy) {
                    finished(false);
                    return;
                }
                // A project that cannot be written is reported but not fatal: the Studio still
                // opens on the imported video and the recording counts as imported.
                if (const auto failure = environment.writeProject(*copy))
                    HUD::show(QStringLiteral("Couldn't save the Studio project"), *failure,
                              kWarning, 2.5);
                environment.navigator->openStudio(*copy);
                finished(true);
            });
    });
}

void DeviceRecorderController::windowWillClose() {
    // A second call must do nothing, since session_ has been moved away by then.
    if (closed_)
        return;
    closed_ = true;
    // Stopped while the controller is intact; the finishing chain takes its own copies and goes on
    // after the deletion.
    if (recording_)
        stopRecording();
    // Detached before the reader is stopped, so frames arriving meanwhile have nowhere to go.
    session_->setFrameHandler({});
    // The reader closes on its worker; the session goes with the last step queued there.
    std::shared_ptr<CameraSession> session(std::move(session_));
    Async::run([session] { session->stop(); }, &sessionThread());
    if (windows_)
        windows_->closed(this);
    // Deferred because the destructor deletes the view, which may still be in the middle of the
    // close that led here.
    deleteLater();
}
