/*
 * Runs a repeated still capture as a chain of callbacks over a few shared flags. start() leads
 * through the selection and the options to captureNext(); each frame then passes through
 * captured(), written() and waited() and back to captureNext(). index_ numbers the frame under
 * way, and frames_ lists those already written. cancelled_ is looked at between these steps, so a
 * stop lets the current frame finish. Stop, failure and a reached count all meet in end(), which
 * shows the folder, after making the timelapse if one is due, and done() then allows the next run.
 */
#include "tools/IntervalCapture.h"

#include "capture/core/CaptureService.h"
#include "core/Async.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "core/UserError.h"
#include "core/settings/CapturePrefs.h"
#include "design/HUD.h"
#include "export/ImageExport.h"
#include "export/MediaExport.h"
#include "platform/desktop/FolderReveal.h"
#include "tools/StopIntervalPill.h"
#include "tools/TimelapseWriter.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kFilm = QStringLiteral("film");
constexpr int kTimelapseFPS = 12;

// Makes a new folder for a run: the name, or the name with " (2)", " (3)"… when a run of the
// same second has it already. The path, or empty when no folder could be made.
QString makeRunFolder(const QString& parent, const QString& name) {
    QDir().mkpath(parent);
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            QDir(parent).filePath(n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n));
        // mkdir itself tells whether the name was free, so two runs cannot both take one folder,
        // as they could with a separate check beforehand. Only EEXIST moves on to the next number;
        // any other error would recur with each name.
        if (::mkdir(QFile::encodeName(path).constData(), 0755) == 0)
            return path;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// A count below 1 means a run without an end, so frame 3 reads "3" there and "3/10" in a run of
// ten.
QString progressText(int index, int count) {
    return count >= 1 ? QStringLiteral("%1/%2").arg(index).arg(count) : QString::number(index);
}

// What the timelapse worker hands back.
struct Timelapse {
    QString path;
    int frames = 0;
    QString size;
};

} // namespace

IntervalCapture::Environment
IntervalCapture::Environment::system(const Defaults& settings, const CaptureService& capture,
                                     SelectionOverlayController::Sources overlay) {
    Environment env;
    env.settings = &settings;
    // The closure owns the overlay sources, since it is called again for each run, long after this
    // function has returned.
    env.select = [overlay = std::move(overlay)](
                     const SelectionOverlayController::Configuration& configuration) {
        return SelectionOverlayController::select(configuration, overlay);
    };
    env.askOptions = [] {
        return IntervalOptionsDialog::ask(QSystemTrayIcon::isSystemTrayAvailable());
    };
    env.displayID = [](QScreen* screen) { return ScreenGeometry::displayID(screen); };
    env.captureDisplay = [&capture](DisplayID displayID, std::optional<QRectF> rect,
                                    bool showsCursor) {
        return capture.captureDisplay(displayID, rect, showsCursor);
    };
    env.captureWindow = [&capture](quint32 windowID, bool includeShadow) {
        return capture.captureWindow(windowID, includeShadow);
    };
    env.reveal = [](const QString& folder) {
        FolderReveal::reveal(folder, [](const QString& reason) {
            HUD::show(QStringLiteral("Can't show in folder"), reason,
                      QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        });
    };
    env.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.waitMilliseconds = [](double seconds) { return int(std::lround(seconds * 1000)); };
    return env;
}

IntervalCapture::IntervalCapture(Environment environment, QObject* parent)
    : QObject(parent)
    , env_(std::move(environment)) {
    // Each wait is started by written() after its frame, so the timer must not repeat by itself: a
    // slow frame would otherwise overlap the next one.
    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, &IntervalCapture::waited);
}

IntervalCapture::~IntervalCapture() {
    // The pill is created without a parent, so nothing else here deletes it, and its callback
    // holds this object.
    delete pill_;
}

QString IntervalCapture::folderName(const QDateTime& when) {
    return FileUtil::defaultBaseName(QStringLiteral("Interval Capture"), when);
}

void IntervalCapture::start() {
    if (busy_)
        return;
    // From here each way out has to pass through done(). A path that skipped it would leave busy_
    // set and make start() ignore later calls.
    busy_ = true;
    SelectionOverlayController::Configuration configuration;
    configuration.mode = SelectionMode::area;
    configuration.allowModeSwitch = true;
    Q_ASSERT(env_.settings);
    configuration.settings = env_.settings;
    configuration.frozen = CapturePrefs::freezeScreen.value(*env_.settings);
    configuration.clickSelectsScreen = true;
    configuration.hint = QStringLiteral("Select what to capture repeatedly  \u00B7  Click for full "
                                        "screen  \u00B7  Space for a window");
    configuration.allInOne = false;
    env_.select(configuration)
        .then(this, [this](const SelectionResult& result) { selected(result); })
        .onFailed(this, [this] { done(); });
}

void IntervalCapture::selected(const SelectionResult& result) {
    // captureNext() looks at the window first, so a window left from an earlier run would win over
    // the area chosen now.
    target_ = {};
    if (result.kind == SelectionResult::Kind::window && result.window) {
        target_.window = result.window;
    } else if (result.kind == SelectionResult::Kind::area ||
               result.kind == SelectionResult::Kind::allInOne) {
        target_.area = result.rect;
        target_.screen = result.screen;
    } else {
        done(); // cancelled: nothing shown, nothing written
        return;
    }
    const auto options = env_.askOptions();
    if (!options) {
        done();
        return;
    }
    options_ = *options;
    running_ = true;
    // A stopped run leaves this flag set; without the reset captureNext() would end the new run
    // before its first frame.
    cancelled_ = false;
    frames_.clear();
    index_ = 1;
    // A folder that cannot be made fails the first frame's write, which says why.
    const QString parent = Prefs::saveDirectory(*env_.settings);
    const QString name = folderName(env_.now());
    folder_ = makeRunFolder(parent, name);
    if (folder_.isEmpty())
        folder_ = QDir(parent).filePath(name);
    if (!env_.trayAvailable()) {
        if (!pill_)
            pill_ = new StopIntervalPill([this] { stop(); });
        // The pill is kept from run to run, so the last count of the previous run is cleared
        // before it is shown.
        pill_->setProgress(QString());
        // Room for the last count, or four digits for a run without an end.
        pill_->showBeside(areaOnScreen(), options_.count >= 1
                                              ? progressText(options_.count, options_.count)
                                              : QStringLiteral("9999"));
    }
    captureNext();
}

QRect IntervalCapture::areaOnScreen() const {
    // A window's frame may have fractional edges; toAlignedRect() gives the smallest whole-number
    // rectangle that contains it.
    return target_.window ? target_.window->frame.toAlignedRect() : target_.area;
}

void IntervalCapture::captureNext() {
    if (cancelled_) {
        end();
        return;
    }
    capturing_ = true;
    QFuture<ScreenImage> still;
    if (target_.window) {
        still = env_.captureWindow(target_.window->id, false);
    } else {
        QScreen* screen = target_.screen;
        // The pointer turns null when the screen object is destroyed, which can happen between two
        // frames if a display is unplugged.
        if (!screen) {
            failed(QStringLiteral("That display is no longer available."));
            return;
        }
        // The whole display when the area is the screen, else the area in the display's
        // own coordinates.
        const QRect frame = screen->geometry();
        // An area at (2000, 100) on a display whose origin is (1920, 0) becomes (80, 100). Leaving
        // rect empty asks for the whole display.
        std::optional<QRectF> rect;
        if (target_.area != frame)
            rect = QRectF(target_.area.translated(-frame.topLeft()));
        still = env_.captureDisplay(env_.displayID(screen), rect, false);
    }
    still.then(this, [this](const ScreenImage& image) { captured(image); }).onFailed(this, [this] {
        failed(failureMessage(std::current_exception()));
    });
}

void IntervalCapture::captured(const ScreenImage& image) {
    // Four digits is a minimum width: frame 7 is frame-0007.png, and frame 10000 simply gets five
    // digits.
    const QString path =
        QDir(folder_).filePath(QStringLiteral("frame-%1.png").arg(index_, 4, 10, QChar('0')));
    // The worker gets copies and touches no members, which belong to the GUI thread. It reports
    // trouble by throwing, and onFailed() brings that back to failed() on this object's thread.
    Async::run([image, path] {
        const auto data = ImageExport::data(image, ImageFormat::png, 0.9);
        if (!data)
            throw UserError(QStringLiteral("Could not encode image"));
        QString error;
        if (!FileUtil::writeAtomically(path, *data, &error))
            throw UserError(error);
        return path;
    }).then(this, [this](const QString& written) {
          // The lambda's parameter hides the method of the same name, hence the explicit this.
          this->written(written);
      }).onFailed(this, [this] { failed(failureMessage(std::current_exception())); });
}

void IntervalCapture::written(const QString& path) {
    capturing_ = false;
    // Only a written frame gets here, so the timelapse is made of existing files in the order they
    // were taken.
    frames_.append(path);
    const QString progress = progressText(index_, options_.count);
    TestLog::record(QStringLiteral("interval-progress"), {{"progress", progress}});
    if (pill_ && pill_->isVisible())
        pill_->setProgress(progress);
    if (onProgress)
        onProgress(progress);
    // In a run of 3, frames 1 and 2 are each followed by a wait, and frame 3 ends the run without
    // one. The flag covers a stop() that came while this frame was being taken or written.
    if ((options_.count >= 1 && index_ >= options_.count) || cancelled_) {
        end();
        return;
    }
    // The interval counts from now, when the frame is on disk.
    wait_.start(env_.waitMilliseconds(options_.seconds));
}

void IntervalCapture::waited() {
    if (cancelled_) {
        end();
        return;
    }
    // The number advances only when a wait has run out in full, so it matches the size of frames_
    // each time a frame has been saved.
    ++index_;
    captureNext();
}

void IntervalCapture::stop() {
    cancelled_ = true;
    // A wait ends at once; a frame under way is still saved and counted, then the run ends.
    if (running_ && wait_.isActive()) {
        wait_.stop();
        end();
    }
}

// A failure costs only the current frame: end() still shows the folder with the earlier ones and
// makes the timelapse if there are at least two.
void IntervalCapture::failed(const QString& message) {
    capturing_ = false;
    HUD::show(QStringLiteral("Interval capture stopped"), message, kWarning, 2.5);
    end();
}

void IntervalCapture::end() {
    // Makes the end sequence run once per run, whichever path arrives first.
    if (!running_)
        return;
    // running_ falls here while busy_ stays set until done(), so start() is still refused while
    // the timelapse is made and imported.
    running_ = false;
    wait_.stop();
    if (pill_)
        pill_->hide();
    if (onProgress)
        onProgress(std::nullopt);
    if (frames_.isEmpty()) {
        done(); // the empty folder stays; a failure has been shown already
        return;
    }
    const QString folderTitle = QFileInfo(folder_).fileName();
    HUD::show(QStringLiteral("Captured %1 frames").arg(frames_.size()), folderTitle,
              QStringLiteral("timer"), 1.6);
    // One frame makes no film, so a run stopped that early just shows its folder.
    if (!options_.timelapse || frames_.size() < 2) {
        env_.reveal(folder_);
        done();
        return;
    }
    HUD::show(QStringLiteral("Making timelapse…"), QString(), kFilm, 120);
    const QString output = QDir(folder_).filePath(QStringLiteral("Timelapse.mp4"));
    // The list of frames is copied into the worker, which therefore does not depend on this
    // object's members.
    Async::run([frames = frames_, output] {
        Timelapse made;
        made.path = output;
        made.frames = TimelapseWriter::make(frames, kTimelapseFPS, output);
        made.size = MediaExport::fileSizeString(output);
        return made;
    }).then(this, [this](QFuture<Timelapse> result) {
        try {
            // The continuation takes the future rather than its value, so it also runs when the
            // worker threw; result() throws that error again here, and the outer catch reports it.
            const Timelapse made = result.result();
            env_.importMedia(made.path).then(this, [this, made](QFuture<bool> imported) {
                // A failed import has said why; that message stays.
                bool added = false;
                try {
                    // This throws if the import ended in an exception. That counts as not added,
                    // and the folder is still shown and the run still finished.
                    added = imported.result();
                } catch (...) {
                }
                if (added)
                    HUD::show(QStringLiteral("Timelapse ready"),
                              QStringLiteral("%1 frames \u00B7 %2").arg(made.frames).arg(made.size),
                              kFilm, 1.6);
                env_.reveal(folder_);
                done();
            });
        } catch (...) {
            HUD::show(QStringLiteral("Timelapse failed"), failureMessage(std::current_exception()),
                      kWarning, 2.5);
            env_.reveal(folder_);
            done();
        }
    });
}

void IntervalCapture::done() {
    // Cleared before the signal, so a slot connected to finished() can start the next run
    // directly.
    busy_ = false;
    Q_EMIT finished();
}
