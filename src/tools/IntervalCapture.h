#pragma once

#include "capture/core/SelectionResult.h"
#include "capture/selection/SelectionOverlayController.h"
#include "core/DisplayID.h"
#include "core/ScreenImage.h"
#include "tools/IntervalOptionsDialog.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class StopIntervalPill;

// Interval capture: a still of one area, window or screen again and again at a fixed
// interval, each saved as frame-0001.png, frame-0002.png, … in a new folder
// "Interval Capture <date> at <time>" of the save folder, and at the end, when asked, a
// timelapse "Timelapse.mp4" of them that is also added to the library.
//
// A run: the selection overlay, the options dialog, then frames until the count is reached,
// stop() is called or a frame fails, then the end sequence. Each frame is encoded and
// written on a worker; the interval counts from the moment its file is written. One run at
// a time: start() is ignored from the selection to the end of the end sequence. GUI thread.
class IntervalCapture : public QObject {
    Q_OBJECT
public:
    // What a run uses of the rest of the system; tests hand in fakes.
    struct Environment {
        std::function<QFuture<SelectionResult>(const SelectionOverlayController::Configuration&)>
            select;
        std::function<std::optional<IntervalOptions>()> askOptions;
        std::function<DisplayID(QScreen*)> displayID;
        std::function<QFuture<ScreenImage>(DisplayID displayID, std::optional<QRectF> rect,
                                           bool showsCursor)>
            captureDisplay;
        std::function<QFuture<ScreenImage>(quint32 windowID, bool includeShadow)> captureWindow;
        // Adds the timelapse to the library; true when it was added (else it said why).
        std::function<QFuture<bool>(const QString& path)> importMedia;
        std::function<void(const QString& folder)> reveal;
        // True when a tray shows the status item; otherwise a pill stands in for it.
        std::function<bool()> trayAvailable;
        std::function<QDateTime()> now;
        // How long a wait of `seconds` lasts, in milliseconds.
        std::function<int(double seconds)> waitMilliseconds;
        // The user defaults the frozen screen is read from.
        const Defaults* settings = nullptr;

        // The machine's own, with `settings`: stills from `capture` (which outlives the
        // capture), the area chosen on the overlay with `overlay`; importMedia is the
        // shell's to wire.
        static Environment system(const Defaults& settings, const CaptureService& capture,
                                  SelectionOverlayController::Sources overlay);
    };

    explicit IntervalCapture(Environment environment, QObject* parent = nullptr);
    ~IntervalCapture() override;

    const Environment& environment() const { return env_; }
    // Takes effect with the next run.
    void setEnvironment(Environment environment) { env_ = std::move(environment); }

    // Starts a run; ignored while one is under way (at any stage).
    void start();
    // Asks the run to stop: a wait ends at once; a frame being taken is still saved.
    void stop();

    // True once stop() has been called, until the next run's options are confirmed.
    bool stopRequested() const { return cancelled_; }
    // True from the confirmed options until the end sequence begins.
    bool running() const { return running_; }
    // True from start() until the end sequence is over.
    bool busy() const { return busy_; }

    // Called after every saved frame with "n/count" (or "n" until stopped), and with none
    // when a run that got past the dialog ends.
    std::function<void(const std::optional<QString>&)> onProgress;

    // The run folder of the current or last run; empty before the first.
    const QString& folder() const { return folder_; }
    // The pill shown without a tray, while a run captures; null otherwise.
    StopIntervalPill* pill() const { return pill_; }

    // The folder name of a run confirmed at `when`: "Interval Capture 2026-03-04 at 09.05.07".
    static QString folderName(const QDateTime& when);

Q_SIGNALS:
    // The run and its end sequence are over (also after a cancelled selection or dialog).
    void finished();

private:
    struct Target {
        std::optional<WindowInfo> window;
        QRect area; // global points
        QPointer<QScreen> screen;
    };

    void selected(const SelectionResult& result);
    void captureNext();
    void captured(const ScreenImage& image);
    void written(const QString& path);
    void failed(const QString& message);
    void waited();
    void end();
    void done();
    QRect areaOnScreen() const;

    Environment env_;
    bool busy_ = false;
    bool running_ = false;
    bool cancelled_ = false;
    bool capturing_ = false; // a frame is being taken or written
    Target target_;
    IntervalOptions options_;
    QString folder_;
    QStringList frames_;
    int index_ = 1;
    QTimer wait_;
    StopIntervalPill* pill_ = nullptr;
};
