#pragma once

#include "core/DisplayID.h"
#include "recording/core/MediaImport.h"
#include "recording/core/RecordingChoices.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CameraRecorder;
class CaptureSources;
class ClickOverlay;
class CursorJournal;
class CursorTracker;
class Defaults;
class HistoryStore;
class KeyboardLayout;
class KeystrokeOverlay;
class MediaImport;
class QTimer;
class RecordingSetupPanel;
class RegionBorder;
class ScreenRecorder;
class SpeakerNotes;
class WebcamBubble;
struct ImportedMedia;

// The one screen-recording session: the start road (access, area, setup bar, countdown,
// desktop, start shortcut, overlays, recorders), pause and resume, and the stop road (the
// recorder's join, camera and cursor tracks, clean-up, then the library item with its card
// or Studio window). It owns the recorder, the border, the overlays, the cursor tracker and
// the camera recorder of the running recording. Every state change reaches onStateChange
// and the test log ("recording-state"). Entry points return at once; the roads run as
// future continuations on the GUI thread.
class RecordingController : public QObject {
public:
    enum class State { idle, preparing, recording, paused, finishing };

    // The user's answer to the selection overlay.
    struct Selection {
        enum class Kind { cancelled, area, window };
        Kind kind = Kind::cancelled;
        QRectF rect;              // area: global points
        QPointer<QScreen> screen; // area
        quint32 windowID = 0;     // window: X window id
        QRectF windowFrame;       // window: global points
    };

    // What the session reaches outside its own feature. defaults() fills what recording owns
    // itself; the shell wires the rest (the user defaults and the library, which every
    // session needs, screen access, selection, countdown, displays, desktop icons, capture
    // sources, Studio and cards). A missing screenAccess counts as no access.
    struct Environment {
        std::function<bool()> screenAccess;
        std::function<void()> showPermissionPrompt;
        // The selection overlay in area mode with Space for windows, a click for the whole
        // screen, and `hint`; frozen when `frozen`.
        std::function<QFuture<Selection>(const QString& hint, bool frozen)> select;
        std::function<void(int seconds, const QRectF& around, QObject* context,
                           std::function<void(bool completed)> done)>
            countdown;
        // The display id of a screen (ScreenGeometry::displayID).
        std::function<DisplayID(QScreen*)> displayID;
        // The screen, sounds and chimes the recorder records from.
        std::function<CaptureSources&()> sources;
        // True when the default microphone opens.
        std::function<QFuture<bool>()> microphoneAccess;

        // The desktop-icon hider: hidden or not, a quiet hide (the future ends with the
        // covers up), a quiet show and the covers' X window ids.
        std::function<bool()> iconsHidden;
        std::function<QFuture<void>()> hideIcons;
        std::function<void()> showIcons;
        std::function<QList<quint32>()> iconWindowNumbers;

        std::function<QFuture<void>(const QString& name)> runShortcut;
        // The webcam bubble, made on first use.
        std::function<std::unique_ptr<WebcamBubble>()> makeBubble;
        // Resizes a picked window (id, its frame when picked) to a size on a screen whose
        // free part is given; the window's new frame, or none.
        std::function<QFuture<std::optional<QRectF>>(quint32 id, const QRectF& frame, QSizeF size,
                                                     const QRectF& visible)>
            resizeWindow;

        // The library recordings and imports are added to.
        std::function<HistoryStore&()> store;
        std::function<void(const QString& video)> openStudio;
        // A quick-access card (imports and finished recordings).
        std::function<void(const ImportedMedia& media)> presentCard;
        std::function<void(const QString& title, const QString& detail, const QString& symbol,
                           double seconds)>
            message;
        // Seconds on a monotonic clock, for the elapsed time.
        std::function<double()> now;
        // The user defaults the session reads its choices from and its panels keep their
        // state in.
        Defaults* settings = nullptr;
        // The keyboard layout the keystroke captions name keys in (none: keys that type a
        // character show "?").
        std::function<KeyboardLayout*()> keyboardLayout;

        static Environment defaults();
    };

    explicit RecordingController(Environment environment, QObject* parent = nullptr);
    ~RecordingController() override;

    const Environment& environment() const { return env_; }
    // Takes effect with the next road.
    void setEnvironment(Environment environment);

    State state() const { return state_; }
    // When the current recording started (wall clock, for display); none before a start.
    std::optional<QDateTime> startDate() const { return startDate_; }
    // Seconds recorded so far, pauses excluded, on the monotonic clock; 0 before a start.
    double elapsed() const;

    // Stops a recording or paused session, or begins one when idle (a GIF when `gif`);
    // nothing while preparing or finishing.
    void toggle(bool gif);
    // Begins a recording (a GIF when `gif`) of `region` (global points) on `screen`, chosen
    // already, so no selection is shown. Only when idle.
    void start(bool gif, const QRectF& region, QScreen* screen);
    // Pauses a running recording or resumes a paused one; nothing while either is under
    // way, before the recorder has started or while finishing.
    void togglePause();
    // Stops a recording or paused session; otherwise nothing.
    void stop();
    // Stops and deletes the recording with every file it made.
    void discard();

    // Adds an existing video or GIF file to the library and shows its quick-access card;
    // none when it was added, else the failure it has shown. See MediaImport.
    QFuture<std::optional<ImportFailure>> importMedia(const QString& path);
    // Copies a video into the library for the Studio: the copy, or none (failure shown).
    QFuture<std::optional<QString>> importForStudio(const QString& path);

    // Called on the GUI thread with the new state on every change.
    std::function<void(State)> onStateChange;

    // The parts of the session, for tests: the setup bar while it is open, the running
    // recorder, the border, the bubble and the notes (made on first use).
    RecordingSetupPanel* setupPanel() const;
    ScreenRecorder* recorder() const { return recorder_.get(); }
    RegionBorder* border() const { return border_.get(); }
    WebcamBubble& bubble();
    SpeakerNotes& notes();
    // The output file of the current or last recording.
    const QString& output() const { return output_; }

    // The selection overlay's hint.
    static QString selectionHint();
    // A whole recording this short or shorter is empty.
    static constexpr double emptyLength = 0.2;

private:
    struct Road;
    struct Stopping;

    // The user defaults handed in with the environment.
    Defaults& settings() const;
    void setState(State state);
    void begin(bool gif, std::optional<std::pair<QRectF, QPointer<QScreen>>> preselected);
    void areaChosen(const std::shared_ptr<Road>& road);
    void setupAnswered(const std::shared_ptr<Road>& road,
                       const std::optional<RecordingChoices>& choices);
    void microphoneChecked(const std::shared_ptr<Road>& road);
    void countedDown(const std::shared_ptr<Road>& road);
    void iconsReady(const std::shared_ptr<Road>& road);
    void shortcutDone(const std::shared_ptr<Road>& road);
    void startRecorder(const std::shared_ptr<Road>& road);
    void recorderStarted(const std::shared_ptr<Road>& road, std::exception_ptr error);
    void resized(const std::shared_ptr<Road>& road, const QRectF& frame);
    // Ends the road before the recorder started.
    void endRoad(const std::shared_ptr<Road>& road);

    void pause();
    void resume();

    void stopRecorder(const std::shared_ptr<Stopping>& stopping);
    void stopCamera(const std::shared_ptr<Stopping>& stopping);
    void finishCursor(const std::shared_ptr<Stopping>& stopping);
    void stopped(const std::shared_ptr<Stopping>& stopping);
    void finish(const QString& url, bool gif, bool studio);
    void delivered(const QString& url, const QString& file, double duration, QSize size, bool gif,
                   bool studio);
    void finished();

    void cleanUp();
    // Looks at the library's free space while recording; warns once below the margin.
    void checkSpace();
    void message(const QString& title, const QString& detail, const QString& symbol,
                 double seconds) const;
    MediaImport& importer();

    Environment env_;
    State state_ = State::idle;
    std::optional<QDateTime> startDate_;
    std::optional<double> startTime_; // monotonic seconds at the recorder's start
    std::optional<double> pausedAt_;  // monotonic seconds at which the pause began
    double pausedTotal_ = 0;

    std::shared_ptr<Road> road_;
    QPointer<RecordingSetupPanel> setup_;
    std::unique_ptr<ScreenRecorder> recorder_;
    std::unique_ptr<RegionBorder> border_;
    std::unique_ptr<ClickOverlay> clicks_;
    std::unique_ptr<KeystrokeOverlay> keys_;
    std::unique_ptr<CursorTracker> tracker_;
    std::shared_ptr<CursorJournal> journal_; // the track as it is taken, for a recovery
    std::unique_ptr<CameraRecorder> camera_;
    std::unique_ptr<WebcamBubble> bubble_;
    std::unique_ptr<SpeakerNotes> notes_;
    QString output_;

    // A pause or resume under way: a second one is refused, and a stop waits for it.
    std::optional<QFuture<void>> transition_;

    bool recordingStudio_ = false;
    bool hidDesktopIcons_ = false;
    bool recordingGIF_ = false;
    bool discardOnStop_ = false;
    bool ranStartShortcut_ = false;

    std::unique_ptr<MediaImport> importer_; // made on first use, with the library

    QTimer* spaceTimer_ = nullptr;
    bool spaceChecking_ = false;
    bool spaceWarned_ = false;
};
