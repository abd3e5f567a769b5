/*
 * Runs one scrolling capture from the choice of an area to the delivered page. start() gets a
 * region, prepare() builds the model, border and panel, and begin() grabs the first frame and
 * makes the stitcher from it. From then on a single chain repeats: schedulePass() turns the wheel
 * if needed and waits, pass() grabs, stitch() adds on a worker, and added() judges the answer and
 * schedules the next pass. Buttons and keys mostly set flags that this chain reads between steps.
 * tearDown() raises `run_`, so callbacks holding an older number do nothing.
 */
#include "scrolling/ScrollCaptureController.h"

#include "capture/core/CaptureService.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/Async.h"
#include "core/Replies.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "core/settings/CapturePrefs.h"
#include "design/HUD.h"
#include "design/KeyPanel.h"
#include "design/RegionBorder.h"
#include "platform/capture/DeviceProbe.h"
#include "platform/input/SyntheticInput.h"
#include "scrolling/ScrollCaptureModel.h"
#include "scrolling/ScrollCapturePanelView.h"
#include "scrolling/ScrollClickTuner.h"
#include "scrolling/ScrollPanelPlacement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {
const QString kFailed = QStringLiteral("Scrolling capture failed");
const QString kWarningSymbol = QStringLiteral("exclamationmark.triangle.fill");
} // namespace

ScrollCaptureController::Environment ScrollCaptureController::Environment::system(
    const Defaults& settings, const CaptureService& capture,
    SelectionOverlayController::Sources overlay, X11Connection* connection) {
    Environment env;
    env.settings = &settings;
    env.select = [overlay = std::move(overlay)](
                     const SelectionOverlayController::Configuration& configuration) {
        return SelectionOverlayController::select(configuration, overlay);
    };
    env.grab = [&capture](QScreen* screen, const QRectF& rect) {
        return capture.captureDisplay(ScreenGeometry::displayID(screen), rect, false);
    };
    env.frames = [](const QImage& first, bool horizontal) {
        return ScrollFrames::stitcher(first, horizontal);
    };
    // `deliver` and `replies` are the shell's capture coordinator and command-line bridge: it
    // sets them when it builds its services.
    env.syntheticInput = [connection]() -> std::unique_ptr<SyntheticInput> {
        // A null result makes begin() and toggleAuto() show autoUnavailable() and leave the
        // scrolling to the user.
        if (!DeviceProbe::syntheticInputAvailable(connection))
            return nullptr;
        return SyntheticInput::create(*connection);
    };
    env.after = [](int ms, QObject* context, std::function<void()> then) {
        QTimer::singleShot(ms, context, std::move(then));
    };
    env.now = [] {
        // Started by the first call and shared by later ones, so the times count from that call;
        // added() uses just the difference between two of them.
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        return double(clock.nsecsElapsed()) / 1e9;
    };
    return env;
}

ScrollCaptureController::ScrollCaptureController(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment)) {}

ScrollCaptureController::~ScrollCaptureController() {
    tearDown();
}

// Before the first frame there is no tuner, so the value it would start from is given.
int ScrollCaptureController::clicksPerStep() const {
    return tuner_ ? tuner_->clicks() : ScrollClickTuner::kStart;
}

void ScrollCaptureController::start(std::optional<QRectF> region, QScreen* screen,
                                    RequestToken token) {
    if (active)
        return; // one scrolling capture at a time
    active = true;
    token_ = token;
    // Callbacks keep this number and compare it with `run_` when they run. A first start makes it
    // 1 and its tearDown() makes it 2, so a late answer holding 1 is dropped even if a new capture
    // has begun as run 3.
    const quint64 run = ++run_;
    if (region && screen) {
        prepare(*region, screen);
        return;
    }
    SelectionOverlayController::Configuration configuration;
    configuration.settings = environment_.settings;
    configuration.mode = SelectionMode::area;
    // The user may switch to picking a window, which is why areaChosen() handles a window result
    // although the mode starts as area.
    configuration.allowModeSwitch = true;
    configuration.frozen =
        environment_.settings && CapturePrefs::freezeScreen.value(*environment_.settings);
    configuration.clickSelectsScreen = false;
    configuration.allInOne = false;
    configuration.hint = QStringLiteral("Select the area that scrolls  \u00B7  Space for a window");
    if (!environment_.select) {
        end([this] { environment_.replies->cancel(token_); });
        return;
    }
    // Both continuations run in this object's thread, so they may touch the members without a
    // lock.
    environment_.select(configuration)
        .then(this,
              [this, run](SelectionResult result) {
                  if (run == run_)
                      areaChosen(result);
              })
        .onFailed(this, [this, run] {
            if (run == run_)
                end([this] { environment_.replies->cancel(token_); });
        });
}

// Turns what the user picked into a region and a screen for prepare(). A pick without a screen is
// answered like a cancelled one.
void ScrollCaptureController::areaChosen(const SelectionResult& result) {
    const auto cancel = [this] {
        if (environment_.replies)
            environment_.replies->cancel(token_);
    };
    switch (result.kind) {
    case SelectionResult::Kind::area:
    case SelectionResult::Kind::allInOne:
        if (!result.screen)
            return end(cancel);
        return prepare(QRectF(result.rect), result.screen);
    case SelectionResult::Kind::window: {
        const QRectF frame = result.window->frame;
        QScreen* screen = QGuiApplication::screenAt(frame.center().toPoint());
        if (!screen)
            return end(cancel);
        // The part of the window on the screen that holds its centre, in whole points.
        const QRectF part = frame.intersected(QRectF(screen->geometry()));
        // Rounds outward so that no partly covered point is lost: a part from (10.4, 20.6) to
        // (300.2, 400) becomes (10, 20) to (301, 400). The screen's edges are whole numbers, so
        // this can't reach past them.
        const QRectF whole(QPointF(std::floor(part.left()), std::floor(part.top())),
                           QPointF(std::ceil(part.right()), std::ceil(part.bottom())));
        return prepare(whole, screen);
    }
    case SelectionResult::Kind::cancelled:
        return end(cancel);
    }
}

// Sets up everything that exists before Start is pressed; nothing is grabbed yet. With `windows`
// off just the model is made, and the caller drives the capture through the press methods.
void ScrollCaptureController::prepare(const QRectF& region, QScreen* screen) {
    region_ = region;
    screen_ = screen;
    // Either side below 40 is enough to end it: 39 × 500 is refused, 40 × 40 goes on. The check
    // comes before the placement below, which may still trim the area.
    if (region.width() < kMinSide || region.height() < kMinSide)
        return end([this] { environment_.replies->cancel(token_); }); // silently
    model_ = std::make_unique<ScrollCaptureModel>();
    model_->onStart = [this] { pressStart(); };
    model_->onAuto = [this] { pressAuto(); };
    model_->onDone = [this] { pressDone(); };
    model_->onCancel = [this] { pressCancel(); };
    model_->onOtherKey = [this] { otherKey(); };
    if (!environment_.windows)
        return;

    // The panel never lies over the area: beside it, on another screen, or as a bar that
    // trims the area.
    QList<QRectF> visible;
    int areaScreen = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        visible.append(QRectF(screens[i]->availableGeometry()));
        if (screens[i] == screen)
            areaScreen = i;
    }
    const auto placement = ScrollPanelPlacement::place(region_, visible, areaScreen);
    // The placement may have trimmed the area, so the border and the grabs must use its version;
    // with the old one the slim bar would be in the frames.
    region_ = placement.area;
    const bool slim = placement.kind == ScrollPanelPlacement::Kind::slimBar;
    border_ = std::make_unique<RegionBorder>(region_);
    panel_ = std::make_unique<KeyPanel>();
    panel_->setObjectName(QStringLiteral("scrollCapturePanelWindow"));
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ScrollCapturePanelView(model_.get(), slim);
    layout->addWidget(view);
    panel_->onKey = [this](QKeyEvent* event) {
        if (!model_)
            return;
        switch (event->key()) {
        case Qt::Key_Return:
        // The phase stays `ready` until the first frame has arrived, so Return pressed during that
        // grab still calls onStart, and pressStart() ignores it.
        case Qt::Key_Enter:
            return model_->phase() == ScrollCaptureModel::Phase::ready
                       ? ScrollCaptureModel::call(model_->onStart)
                       : ScrollCaptureModel::call(model_->onDone);
        case Qt::Key_Escape:
            return ScrollCaptureModel::call(model_->onCancel);
        default:
            return ScrollCaptureModel::call(model_->onOtherKey);
        }
    };
    // Rounds outward to whole points, so the panel gets no less room than the placement gave it.
    panel_->setGeometry(placement.frame.toAlignedRect());
    panel_->show();
    panel_->raise();
    panel_->takeKeyboard();
    panel_->setFocus(Qt::OtherFocusReason);
    // Lays the buttons out now instead of at the next event, because their positions are read just
    // below.
    layout->activate();
    QJsonObject opened{{"window", "scroll-capture"}, {"slim", slim}};
    const auto centre = [&opened](const QString& name, const QWidget* button) {
        const QPoint at = button->mapToGlobal(button->rect().center());
        opened.insert(name + "X", at.x());
        opened.insert(name + "Y", at.y());
    };
    centre(QStringLiteral("auto"), view->autoButton());
    centre(QStringLiteral("start"), view->mainButton());
    centre(QStringLiteral("cancel"), view->cancelButton());
    TestLog::record(QStringLiteral("window-opened"), opened);
}

void ScrollCaptureController::pressStart() {
    // `started_` is set before the first grab, so a second press during that grab can't begin a
    // second chain of passes.
    if (!model_ || started_)
        return;
    begin();
}

void ScrollCaptureController::pressAuto() {
    if (!model_)
        return;
    if (!started_) {
        // Must be set before begin(), which creates the synthetic input just when this flag is on.
        autoScrolling_ = true;
        begin();
        return;
    }
    toggleAuto();
}

// Only leaves a note: pass() or added() calls finish() when it sees the flag. Finishing right here
// could read the stitcher while the worker is adding a frame to it. Before Start there is nothing
// to finish, so the press is ignored.
void ScrollCaptureController::pressDone() {
    if (started_)
        finished_ = true;
}

void ScrollCaptureController::pressCancel() {
    if (!model_)
        return;
    // Before Start no pass is running that could notice a flag, so the capture ends at once; later
    // the flag is enough.
    if (!started_)
        return end([this] { environment_.replies->cancel(token_); });
    cancelled_ = true;
}

void ScrollCaptureController::otherKey() {
    // A key typed while the capture scrolls hands scrolling back to the user.
    if (autoScrolling_)
        toggleAuto();
}

// Takes the first frame, which fixes the stitcher, the scale and the tuner, and then sets the
// chain of passes going. Without synthetic input an automatic start goes on as a manual one.
void ScrollCaptureController::begin() {
    started_ = true;
    const quint64 run = run_;
    if (autoScrolling_) {
        input_ = environment_.syntheticInput ? environment_.syntheticInput() : nullptr;
        if (!input_) {
            autoScrolling_ = false;
            autoUnavailable();
        }
    }
    grabbing_ = true;
    // Moves the region from global to the screen's own coordinates: on a screen whose left edge is
    // at 1920, a region starting at x = 2000 is grabbed from x = 80.
    environment_.grab(screen_, region_.translated(-QRectF(screen_->geometry()).topLeft()))
        .then(this,
              [this, run](ScreenImage first) {
                  if (run != run_)
                      return;
                  grabbing_ = false;
                  scale_ = first.scale;
                  frames_ = environment_.frames(first.image, model_ && model_->horizontal());
                  // Throwing leads to the onFailed handler below, so a missing stitcher ends the
                  // capture just as a failed first grab does.
                  if (!frames_)
                      throw std::runtime_error("no stitcher");
                  if (border_)
                      border_->setRecording(true);
                  // The frame's length along the scroll direction, in image pixels: 1200 for an
                  // 800 × 1200 frame scrolled down, 800 if scrolled right.
                  const double extent =
                      model_->horizontal() ? first.image.width() : first.image.height();
                  tuner_ = std::make_unique<ScrollClickTuner>(extent);
                  // scrollStep() compares with this window before each turn of the wheel, so it
                  // has to be known before schedulePass() runs.
                  if (input_)
                      startWindow_ = input_->windowAt(deviceCentre());
                  model_->setPhase(autoScrolling_ ? ScrollCaptureModel::Phase::autoScrolling
                                                  : ScrollCaptureModel::Phase::capturing);
                  TestLog::record(QStringLiteral("scroll-started"), {{"auto", autoScrolling_}});
                  lastRefresh_ = -1e9;
                  sameInARow_ = 0;
                  // Shows the length and preview of the first frame alone; there is no stitcher
                  // answer yet, hence no warning.
                  refresh(std::nullopt);
                  lastRefresh_ = environment_.now();
                  schedulePass();
              })
        .onFailed(this, [this, run] {
            if (run != run_)
                return;
            // Unlike a failed grab in pass(), this one ends the capture: without a first frame
            // there is no stitcher to add later ones to.
            HUD::show(kFailed, QStringLiteral("Could not capture the selected area"),
                      kWarningSymbol, 2.5);
            end([this] {
                environment_.replies->fail(QStringLiteral("Could not capture the selected area"),
                                           token_);
            });
        });
}

// The region's centre multiplied by the screen's pixel ratio, for the calls to the synthetic
// input: a region at (100, 200) of 400 × 300 has its centre at (300, 350), which gives (600, 700)
// at ratio 2.
QPoint ScrollCaptureController::deviceCentre() const {
    const double dpr = screen_ ? screen_->devicePixelRatio() : 1.0;
    return (region_.center() * dpr).toPoint();
}

// Scrolls first and waits afterwards, so the page has the whole delay to move and settle before
// the grab.
void ScrollCaptureController::schedulePass() {
    if (autoScrolling_ && !scrollStep())
        setAutoScrolling(false);
    const quint64 run = run_;
    // The flag is read again here: if the scroll step above failed, this pass already uses the
    // shorter manual delay.
    environment_.after(autoScrolling_ ? kAutoMs : kManualMs, this, [this, run] {
        if (run == run_)
            pass();
    });
}

// One turn of the chain. Each path leads to finish() or, directly or through stitch(), to one new
// schedulePass(); a second call would run two chains on one stitcher.
void ScrollCaptureController::pass() {
    if (finished_ || cancelled_)
        return finish();
    const quint64 run = run_;
    grabbing_ = true;
    environment_.grab(screen_, region_.translated(-QRectF(screen_->geometry()).topLeft()))
        .then(this,
              [this, run](ScreenImage frame) {
                  if (run != run_)
                      return;
                  grabbing_ = false;
                  scale_ = frame.scale;
                  stitch(frame.image);
              })
        .onFailed(this, [this, run] {
            if (run != run_)
                return;
            grabbing_ = false; // a failed grab skips this pass
            schedulePass();
        });
}

void ScrollCaptureController::stitch(const QImage& frame) {
    // A large frame keeps the stitcher busy for tens of milliseconds: it works on a worker,
    // which holds the stitcher until it is done. The next pass is scheduled once its answer
    // is back, so frames are added one at a time and in order, and the GUI thread touches
    // the stitcher only in between.
    const quint64 run = run_;
    Async::run([frames = frames_, frame] { return frames->add(frame); })
        .then(this,
              [this, run](ScrollStitcher::AddResult result) {
                  if (run == run_)
                      added(result);
              })
        .onFailed(this, [this, run] {
            if (run == run_)
                schedulePass(); // as a failed grab: this frame is skipped
        });
}

// Runs on the GUI thread after the worker is done with the frame, so using the stitcher here and
// in refresh() doesn't collide with it.
void ScrollCaptureController::added(const ScrollStitcher::AddResult& result) {
    using Kind = ScrollStitcher::AddResult::Kind;
    switch (result.kind) {
    case Kind::added:
        // Movement breaks the series: after same, same, added, same the count is 1, not 3.
        sameInARow_ = 0;
        TestLog::record(QStringLiteral("scroll-added"), {{"rows", qint64(frames_->rows())}});
        // The tuner learns just from our own steps; how far the user scrolled by hand says nothing
        // about the clicks.
        if (autoScrolling_ && tuner_)
            tuner_->moved(result.rows);
        break;
    case Kind::same:
        // The end of the page: three frames in a row that did not move while we scroll.
        if (++sameInARow_ >= 3 && autoScrolling_)
            finished_ = true;
        break;
    case Kind::noOverlap:
        if (autoScrolling_ && tuner_)
            tuner_->noOverlap();
        break;
    case Kind::full:
        break;
    }
    const double now = environment_.now();
    // The preview is costly, so it isn't remade on each pass: with answers 0.11 s apart the panel
    // is refreshed at every fourth, after 0.44 s. A full stitcher is shown at once, because no
    // later pass would show it.
    if (now - lastRefresh_ > kRefreshSeconds || result.kind == Kind::full) {
        refresh(result);
        lastRefresh_ = now;
        // Reaching the limit counts as Done: finish() delivers what has been stitched so far.
        if (result.kind == Kind::full)
            finished_ = true;
    }
    // The flags may have been set while the worker was busy; checking here saves another wait and
    // grab.
    if (finished_ || cancelled_)
        return finish();
    schedulePass();
}

void ScrollCaptureController::refresh(const std::optional<ScrollStitcher::AddResult>& result) {
    if (!model_ || !frames_)
        return;
    using Kind = ScrollStitcher::AddResult::Kind;
    const double scale = scale_ > 0 ? scale_ : 1;
    // Stitched pixels divided by the scale and cut to whole points: 2501 rows at scale 2 read
    // "1250 pt".
    model_->setLengthText(QString::number(qint64(double(frames_->rows()) / scale)) +
                          QStringLiteral(" pt"));
    std::optional<QString> warning;
    if (result && result->kind == Kind::noOverlap)
        warning = QStringLiteral("Scroll a little slower");
    else if (result && result->kind == Kind::full)
        warning = QStringLiteral("Maximum length reached");
    // Also clears an earlier warning when this answer has none.
    model_->setWarning(warning);
    model_->setStatus(model_->horizontal()
                          ? QStringLiteral("Scroll right. Press Done when finished.")
                          : QStringLiteral("Scroll down. Press Done when finished."));
    const QImage preview = frames_->makePreview(kPreviewSide);
    if (!preview.isNull())
        model_->setPreview(preview);
}

// Turns the wheel once over the middle of the area. False means automatic scrolling can't go on,
// and schedulePass() then switches to manual.
bool ScrollCaptureController::scrollStep() {
    if (!input_ || !tuner_)
        return false;
    const QPoint centre = deviceCentre();
    // The user took the pointer, or another window came under it: scrolling is theirs again.
    if (placedPointer_ && input_->pointer() != *placedPointer_)
        return false;
    if (input_->windowAt(centre) != startWindow_)
        return false;
    input_->movePointer(centre);
    // Remembered so that the next step can tell whether the pointer has been moved since. It is
    // empty before the first step, which therefore accepts the pointer anywhere.
    placedPointer_ = centre;
    return input_->scroll(model_ && model_->horizontal(), tuner_->clicks());
}

// Switching on only prepares the state; the wheel first turns at the next schedulePass(). The
// input is kept when switching off, so it is created at most once in a capture.
void ScrollCaptureController::toggleAuto() {
    if (!model_)
        return;
    if (autoScrolling_)
        return setAutoScrolling(false);
    if (!input_)
        input_ = environment_.syntheticInput ? environment_.syntheticInput() : nullptr;
    if (!input_)
        return autoUnavailable();
    startWindow_ = input_->windowAt(deviceCentre());
    // The user has probably moved the pointer in the meantime; an old position would make the
    // first scrollStep() give up at once.
    placedPointer_ = std::nullopt;
    setAutoScrolling(true);
}

// A wait already running keeps its length; the new mode's delay counts from the next
// schedulePass().
void ScrollCaptureController::setAutoScrolling(bool on) {
    autoScrolling_ = on;
    if (model_ && started_)
        model_->setPhase(on ? ScrollCaptureModel::Phase::autoScrolling
                            : ScrollCaptureModel::Phase::capturing);
    TestLog::record(QStringLiteral("scroll-auto"), {{"on", on}});
}

void ScrollCaptureController::autoUnavailable() {
    HUD::show(QStringLiteral("Auto-scroll is not available"),
              QStringLiteral("This X server offers no synthetic input (XTEST). Scroll yourself."),
              kWarningSymbol, 2.5);
}

// Called from pass() and added() only, at moments when no worker holds a frame to add, so the page
// can be made on this thread. Cancel wins if both flags are set.
void ScrollCaptureController::finish() {
    if (cancelled_ || !finished_)
        return end([this] { environment_.replies->cancel(token_); });
    if (model_)
        model_->setPhase(ScrollCaptureModel::Phase::finishing);
    const QImage page = frames_ ? frames_->makeImage() : QImage();
    const double scale = scale_;
    if (page.isNull()) {
        HUD::show(kFailed, QString(), kWarningSymbol, 2.5);
        return end([this] {
            environment_.replies->fail(QStringLiteral("The page could not be made."), token_);
        });
    }
    // tearDown() clears the token and drops the stitcher, so the token, page and scale are copied
    // first. Delivering last means `active` is already false, and the receiver may start another
    // capture.
    const RequestToken token = token_;
    tearDown();
    if (environment_.deliver)
        environment_.deliver(ScreenImage{page, scale}, token);
}

// The answer must run before tearDown(), because the callers' lambdas read `token_`, which is
// cleared there. Without `replies` it is skipped, so those lambdas needn't check the pointer.
void ScrollCaptureController::end(const std::function<void()>& answer) {
    if (environment_.replies && answer)
        answer();
    tearDown();
}

// Returns the controller to its idle state and answers nobody. It also copes with a capture that
// never got as far as a panel or a stitcher, so the destructor can call it at any stage.
void ScrollCaptureController::tearDown() {
    ++run_;
    if (panel_ || border_)
        TestLog::record(QStringLiteral("window-closed"), {{"window", "scroll-capture"}});
    if (panel_) {
        panel_->hide();
        // One of the panel's own key or button events may be what led here, so it is hidden now
        // and deleted later. It is queued before the model, which its view points to.
        panel_.release()->deleteLater();
    }
    border_.reset();
    frames_.reset();
    // The model's own actions may be running (Cancel, a key): it goes once they returned.
    if (model_)
        model_.release()->deleteLater();
    input_.reset();
    tuner_.reset();
    token_ = {};
    started_ = finished_ = cancelled_ = autoScrolling_ = grabbing_ = false;
    placedPointer_ = std::nullopt;
    sameInARow_ = 0;
    // Comes last, so start() refuses a new capture until the old state is gone.
    active = false;
}
