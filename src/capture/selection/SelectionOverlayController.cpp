/*
 * Runs one selection across all screens, from the first grab to the single result. select()
 * creates a controller that owns itself, waits for the stills if the overlay needs them, then
 * calls run(), which shows one view per screen and takes the keyboard. The input of each view
 * calls back here as its host; the controller holds what the screens share, namely the mode, the
 * hovered window and the one active view that may keep an area. finish() closes the run: it
 * releases the keyboard, hands the views to the pool and delivers the result. Grabs, dimming and
 * the window list run on workers, and their results are stored on the controller's own thread.
 */
#include "capture/selection/SelectionOverlayController.h"

#include "capture/core/CaptureService.h"
#include "capture/selection/AllInOneBar.h"
#include "capture/selection/SelectionView.h"
#include "capture/selection/SelectionViewPool.h"
#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "core/settings/CapturePrefs.h"
#include "design/GlassSurface.h"
#include "design/HUD.h"
#include "platform/overlay/InputGrab.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent>

namespace {
// A hot key holds the keyboard until it is released: keep asking for a second.
constexpr int grabRetryMs = 25;
constexpr int grabAttempts = 40;

} // namespace

SelectionOverlayController::Sources
SelectionOverlayController::Sources::system(const CaptureService& capture,
                                            MapExposeFilter* exposes) {
    // The closures hold a reference to `capture`, which therefore has to outlive the controller
    // and the workers it starts.
    Sources s;
    s.displayID = [](QScreen* screen) { return ScreenGeometry::displayID(screen); };
    s.still = [&capture](QScreen* screen) {
        return capture.captureDisplay(ScreenGeometry::displayID(screen), std::nullopt, false);
    };
    // Listed on a worker while the stills are taken: the scale is read here, on the GUI
    // thread.
    s.windows = [&capture, scale = WindowInfo::screenScale()] {
        return capture.onScreenWindows(scale);
    };
    s.exposes = exposes;
    return s;
}

QString SelectionOverlayController::allInOneHint() {
    return QStringLiteral("Drag to select an area. Space picks a window, Esc cancels.");
}

SelectionOverlayController::SelectionOverlayController(const Configuration& configuration,
                                                       Sources sources, QObject* parent)
    : QObject(parent)
    , config_(configuration)
    , sources_(std::move(sources))
    , mode_(configuration.mode) {
    // The settings pointer is dereferenced just below and in settings(), so a configuration
    // without one cannot be used. The caller keeps ownership.
    Q_ASSERT_X(config_.settings, "SelectionOverlayController", "no user defaults handed in");
    // Windows that appear or move while the overlay is up are not seen by window mode. The
    // list takes many round trips to the server: it is read on its own thread, in parallel
    // with the stills, and waited for where it is first needed.
    if (sources_.windows)
        windowsLoading_ = std::async(std::launch::async, sources_.windows);
    // Read once, so a change of these preferences during the run has no effect on it.
    showCrosshair_ = CapturePrefs::showCrosshair.value(settings());
    showMagnifier_ = CapturePrefs::showMagnifier.value(settings());
}

const Defaults& SelectionOverlayController::settings() const {
    return *config_.settings;
}

// After finish() `views_` is empty; views are deleted here only when the controller goes away in
// the middle of a run. Prepared views that were never shown return to the pool, detached first
// because the pool outlives this controller. A window list still loading is waited for, since the
// future of std::async blocks when destroyed.
SelectionOverlayController::~SelectionOverlayController() {
    if (grab_)
        grab_->release();
    bar_.reset();
    qDeleteAll(views_);
    for (SelectionView* view : std::as_const(preparedViews_)) {
        view->detach();
        SelectionViewPool::keep(view);
    }
}

const QList<WindowInfo>& SelectionOverlayController::windowInfos() {
    // get() waits for the worker and leaves the future invalid, so the list is fetched once and
    // later calls return the stored copy. The first call can block the GUI thread.
    if (windowsLoading_.valid())
        windowInfos_ = windowsLoading_.get();
    return windowInfos_;
}

QFuture<SelectionResult> SelectionOverlayController::select(const Configuration& configuration,
                                                            Sources sources) {
    // Has no parent: the handler of `finished` below deletes it.
    auto* controller = new SelectionOverlayController(configuration, std::move(sources));
    // Separate from `promise_`, which run() creates only later, when the stills have arrived; the
    // caller needs a future right away.
    auto promise = std::make_shared<QPromise<SelectionResult>>();
    promise->start();
    // Connected before run() so that no result can be missed. deleteLater() lets finish(), which
    // emits the signal, return before the object goes.
    connect(controller, &SelectionOverlayController::finished, controller,
            [controller, promise](const SelectionResult& result) {
                promise->addResult(result);
                promise->finish();
                controller->deleteLater();
            });
    // With the controller as context, run() is called on its thread, and not at all if it is
    // destroyed first.
    if (controller->needsStills())
        controller->loadSnapshots().then(controller, [controller] { controller->run(); });
    else
        controller->run();
    return promise->future();
}

bool SelectionOverlayController::paintsStill() const {
    // Without a compositor a window cannot show the screen through it: paint the still.
    return config_.frozen || !GlassSurface::translucencyAvailable();
}

bool SelectionOverlayController::needsStills() const {
    // The magnifier needs a still even when the live screen shows through the overlay.
    return paintsStill() || showsMagnifier();
}

QFuture<void> SelectionOverlayController::loadSnapshots() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Nothing to wait for: the future returned is already finished, so run() follows without
    // stills.
    if (screens.isEmpty() || !sources_.still) {
        promise->finish();
        return promise->future();
    }
    // Counts the screens still to answer. The handlers run on this object's thread, so a plain int
    // is enough. With two screens the first answer leaves 1 and the second finishes the promise.
    auto remaining = std::make_shared<int>(int(screens.size()));
    const auto done = [promise, remaining] {
        if (--*remaining == 0)
            promise->finish();
    };
    // All screens at once, each grab on a worker.
    for (QScreen* screen : screens) {
        const DisplayID id = sources_.displayID ? sources_.displayID(screen) : DisplayID();
        // A failed grab skips the first handler and reaches onFailed, which still counts down;
        // otherwise one bad screen would hold up the whole run.
        sources_.still(screen)
            .then(this,
                  [this, id, done](ScreenImage still) {
                      snapshots_.insert(id, still);
                      forEachViewOf(id, [this](SelectionView* view) { giveSnapshot(view); });
                      // For a still that lands when every view has already been shown. Earlier
                      // ones are dimmed by the `shown` handler in run().
                      if (viewsShown_ > 0 && viewsShown_ == views_.size())
                          dimInBackground(id);
                      done();
                  })
            .onFailed(this, [done] { done(); }); // that screen keeps no still
    }
    // Called after the grabs have been started, so the window work overlaps with them instead of
    // delaying them.
    prepareViews();
    return promise->future();
}

void SelectionOverlayController::dimInBackground(DisplayID id) {
    // The dimmed copy only speeds up full repaints once there is a selection; until it
    // arrives the veil is laid over the still as it is painted, with the same pixels. It
    // is made after the overlay is up so that it does not compete with the first paint.
    if (!paintsStill() || dimmedSnapshots_.contains(id) || !snapshots_.contains(id))
        return;
    // A shared copy for the worker, which thus never touches `snapshots_`. Its cache key later
    // tells whether the display's still has been replaced.
    const QImage still = snapshots_.value(id).image;
    QtConcurrent::run([still] {
        return SelectionDrawing::dimmed(still);
    }).then(this, [this, id, key = still.cacheKey()](QImage dimmed) {
        // A newer still of that display makes this copy stale.
        if (snapshots_.value(id).image.cacheKey() != key)
            return;
        dimmedSnapshots_.insert(id, dimmed);
        forEachViewOf(id, [&dimmed](SelectionView* view) { view->setDimmedSnapshot(dimmed); });
    });
}

void SelectionOverlayController::forEachViewOf(DisplayID id,
                                               const std::function<void(SelectionView*)>& f) {
    // Only views already in `views_` are reached. A still that arrives before run() waits in
    // `snapshots_` until run() hands it out.
    if (!sources_.displayID)
        return;
    for (SelectionView* view : std::as_const(views_))
        if (sources_.displayID(view->input().screen()) == id)
            f(view);
}

void SelectionOverlayController::giveSnapshot(SelectionView* view) {
    const DisplayID id =
        sources_.displayID ? sources_.displayID(view->input().screen()) : DisplayID();
    if (snapshots_.contains(id)) {
        view->setSnapshot(snapshots_.value(id));
        // A null image as long as no dimmed copy exists; dimInBackground() sends the real one
        // later.
        view->setDimmedSnapshot(dimmedSnapshots_.value(id));
    }
}

void SelectionOverlayController::prepareViews() {
    // While the workers take the stills the GUI thread is idle: make the overlay windows
    // now, unmapped (so they cannot show in a still), with their backing stores ready.
    if (!preparedViews_.isEmpty() || isRunning())
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (SelectionView* kept = SelectionViewPool::take(screen, paintsStill())) {
            kept->attach(this);
            preparedViews_.append(kept);
            continue;
        }
        auto* view = new SelectionView(screen, QRectF(screen->geometry()), this);
        view->prepareBackingStore();
        preparedViews_.append(view);
    }
}

SelectionView* SelectionOverlayController::takePreparedView(QScreen* screen) {
    for (qsizetype i = 0; i < preparedViews_.size(); ++i) {
        SelectionView* view = preparedViews_.at(i);
        // The screen may have changed its size or place since the view was prepared. A view that
        // no longer fits stays in the list, and run() returns it to the pool.
        if (view->input().screen() == screen && view->geometry() == screen->geometry()) {
            // Taking it off the list passes it to the caller; left there, run() would detach a
            // view that is on screen.
            preparedViews_.removeAt(i);
            return view;
        }
    }
    if (SelectionView* kept = SelectionViewPool::take(screen, paintsStill())) {
        kept->attach(this);
        return kept;
    }
    return new SelectionView(screen, QRectF(screen->geometry()), this);
}

QFuture<SelectionResult> SelectionOverlayController::run() {
    // A second call during a run gets the same future and shows nothing new.
    if (promise_)
        return promise_->future();
    promise_ = std::make_shared<QPromise<SelectionResult>>();
    promise_->start();
    QFuture<SelectionResult> future = promise_->future();

    QScreen* pointerScreen = ScreenGeometry::screenWithMouse();
    for (QScreen* screen : QGuiApplication::screens()) {
        SelectionView* view = takePreparedView(screen);
        connect(view, &SelectionView::shown, this, [this] {
            // Goes on only for the last view: with two screens the first signal counts 1 of 2 and
            // returns, the second starts the dimming and announces the overlay.
            if (++viewsShown_ != views_.size())
                return;
            for (auto it = snapshots_.cbegin(); it != snapshots_.cend(); ++it)
                dimInBackground(it.key());
            TestLog::record(QStringLiteral("window-opened"), {{"window", "selection-overlay"}});
            Q_EMIT overlayShown();
        });
        views_.append(view);
        view->show();
        view->raise();
    }
    // The server maps the windows meanwhile; the first paints wait for its expose events.
    for (SelectionView* view : std::as_const(views_))
        giveSnapshot(view);
    // The keyboard goes to the view on the pointer's screen, else to the first one.
    SelectionView* key = nullptr;
    for (SelectionView* view : std::as_const(views_))
        if (view->input().screen() == pointerScreen && !key)
            key = view;
    if (!key && !views_.isEmpty())
        key = views_.front();
    for (SelectionView* view : std::as_const(preparedViews_)) { // of screens gone meanwhile
        view->detach();
        SelectionViewPool::keep(view);
    }
    preparedViews_.clear();
    if (key) {
        key->activateWindow();
        key->setFocus(Qt::OtherFocusReason);
        grabView_ = key;
        tryGrab();
    }
    // Sets the highlight for a pointer that has not moved yet. In window mode this is where the
    // window list is first waited for.
    updateHover(pointerLocation());
    // Comes after the views are in place, because the last area is restored into one of them.
    if (config_.allInOne)
        startAllInOne();
    return future;
}

void SelectionOverlayController::tryGrab() {
    // Also stops a pending retry whose run has ended meanwhile.
    if (!isRunning() || !grabView_)
        return;
    if (!grab_)
        grab_ = InputGrab::create();
    // Only a busy keyboard is tried again; any other outcome ends the attempts. The counter grows
    // only on busy answers.
    if (grab_->grab(grabView_->winId()) == InputGrab::Result::busy &&
        ++grabAttempts_ < grabAttempts)
        QTimer::singleShot(grabRetryMs, this, [this] { tryGrab(); });
}

void SelectionOverlayController::reassertGrab() {
    if (!isRunning() || !grab_)
        return;
    // Lets go first and resets the count, so the new grab gets the full number of attempts again.
    grab_->release();
    grabAttempts_ = 0;
    tryGrab();
}

void SelectionOverlayController::finish(const SelectionResult& result) {
    if (!promise_)
        return; // the caller hears only the first result
    // Taken out before the teardown, so that a second finish() triggered by closing the bar or the
    // views returns at the check above.
    const auto promise = std::move(promise_);
    promise_.reset();
    if (grab_)
        grab_->release();
    if (bar_) {
        // The call may come from one of the bar's own handlers, so the bar is closed now but
        // deleted only once control is back in the event loop.
        bar_->close();
        bar_.release()->deleteLater();
    }
    for (SelectionView* view : std::as_const(views_)) {
        // Hidden and kept for the next run; its still goes back to the grabber now.
        disconnect(view, nullptr, this, nullptr);
        view->detach();
        SelectionViewPool::keep(view);
    }
    views_.clear();
    activeView_ = nullptr;
    // Sent once the views and the bar are gone and the keyboard is free, so whoever receives it
    // finds no overlay in use.
    promise->addResult(result);
    promise->finish();
    // Comes last, since select() answers this signal by scheduling the controller's deletion.
    Q_EMIT finished(result);
}

void SelectionOverlayController::perform(AllInOneAction action, SelectionInput* source) {
    // The screen holding the selection, else the one the key came from (a plain overlay
    // confirms its drag with Return without making its screen the active one).
    SelectionInput* input =
        activeView_ && activeView_->input().selection ? &activeView_->input() : source;
    // No area, or one under 4 points on a side after rounding, falls through to the message, and
    // the run goes on.
    if (input && input->selection) {
        const QRect area = input->globalIntegral(*input->selection);
        if (area.width() >= 4 && area.height() >= 4) {
            finish(SelectionResult::allInOneAction(action, area, input->screen()));
            return;
        }
    }
    HUD::show(QStringLiteral("Select an area first"), QString(),
              QStringLiteral("exclamationmark.triangle.fill"), 2.5);
}

SelectionView* SelectionOverlayController::activeView() const {
    return activeView_;
}

void SelectionOverlayController::performFullscreen() {
    // Picks the active screen, else the one under the pointer, else the first. The whole frame is
    // captured whatever area is selected.
    SelectionView* view = activeView_ ? activeView_.data() : viewUnderPointer();
    if (!view && !views_.isEmpty())
        view = views_.front();
    if (!view)
        return;
    finish(SelectionResult::allInOneAction(
        AllInOneAction::screenshot, view->input().frame().toAlignedRect(), view->input().screen()));
}

void SelectionOverlayController::toggleMode() {
    mode_ = mode_ == SelectionMode::area ? SelectionMode::window : SelectionMode::area;
    // On the way back to area mode this clears the hovered window without a repaint; the full
    // refresh below removes the highlight from the screens.
    updateHover(pointerLocation());
    for (SelectionView* view : std::as_const(views_)) {
        view->input().reset();
        view->refresh(true);
    }
}

void SelectionOverlayController::setSize(double width, double height) {
    SelectionView* view = activeView_ ? activeView_.data() : viewUnderPointer();
    if (!view && !views_.isEmpty())
        view = views_.front();
    if (!view || width < 4 || height < 4)
        return;
    SelectionInput& input = view->input();
    const QRectF bounds = input.bounds();
    // The top-left corner stays; without a selection the new one is centred.
    const QPointF anchor = input.selection ? input.selection->topLeft()
                                           : bounds.center() - QPointF(width / 2, height / 2);
    // Each side is capped by the screen: 3000 × 500 on a 1920 × 1080 screen becomes 1920 × 500.
    const QSizeF size(std::min(width, bounds.width()), std::min(height, bounds.height()));
    // Moves the area back inside if the new size would overhang: 400 wide at x = 1800 on a
    // 1920-point screen starts at 1520.
    const double x = std::min(bounds.width() - size.width(), std::max(0.0, anchor.x()));
    const double y = std::min(bounds.height() - size.height(), std::max(0.0, anchor.y()));
    input.setSelection(QRectF(QPointF(x, y), size));
    view->refresh();
    // Makes this the active screen, which clears the area of the previous one, and passes the new
    // area to the bar.
    selectionChanged(input);
}

void SelectionOverlayController::updateHover(QPointF global) {
    if (mode_ == SelectionMode::area) {
        hoveredWindow_ = std::nullopt;
        return;
    }
    // The list is frontmost first: the first frame that holds the point wins.
    const WindowInfo* found = nullptr;
    for (const WindowInfo& window : windowInfos())
        if (window.frame.contains(global)) {
            found = &window;
            break;
        }
    // Compared by id, so moving the pointer within one window repaints nothing.
    if (found && (!hoveredWindow_ || hoveredWindow_->id != found->id)) {
        hoveredWindow_ = *found;
        refreshAll();
    } else if (!found && hoveredWindow_) {
        hoveredWindow_ = std::nullopt;
        refreshAll();
    }
}

// Keeps at most one screen with an area: the screen that was active loses its selection and any
// creation drag. When the view is already active nothing is touched, so its area survives.
void SelectionOverlayController::makeActive(SelectionView* view) {
    if (activeView_ == view)
        return;
    if (activeView_) {
        activeView_->input().selection = std::nullopt;
        activeView_->input().dragStart = std::nullopt;
        activeView_->refresh();
    }
    activeView_ = view;
}

void SelectionOverlayController::selectionChanged(SelectionInput& input) {
    SelectionView* view = viewOf(input);
    makeActive(view);
    if (bar_) {
        std::optional<QRectF> global;
        if (input.selection)
            global = input.selection->translated(input.frame().topLeft());
        // Also sent without an area, so the bar learns that the selection is gone. The rectangle
        // is in global points and not rounded.
        bar_->update(global, input.screen());
    }
}

void SelectionOverlayController::selectionWillReset(SelectionInput& input) {
    // Clears another screen's area; on the same screen this does nothing, and mouseDown() drops
    // the old area itself.
    makeActive(viewOf(input));
    endRestoredHint();
    if (bar_)
        bar_->update(std::nullopt, input.screen());
}

void SelectionOverlayController::endRestoredHint() {
    // Called at each press on an area, so the flag avoids repainting all screens when no hint is
    // showing.
    if (!showingRestoredArea_)
        return;
    showingRestoredArea_ = false;
    refreshAll();
}

QPointF SelectionOverlayController::pointerLocation() const {
    return QCursor::pos();
}

void SelectionOverlayController::warpPointer(QPointF global) {
    // setPos() takes whole points. The arrows step by 1 or 10 from a whole position, so rounding
    // loses nothing there.
    QCursor::setPos(global.toPoint());
}

void SelectionOverlayController::pointerEntered(SelectionView* view) {
    if (!view->isActiveWindow())
        view->activateWindow();
    // Leaves the pointer decorations on one screen only, even if another view never noticed the
    // pointer leaving.
    for (SelectionView* other : std::as_const(views_))
        if (other != view && other->input().mouse) {
            other->input().mouse = std::nullopt;
            other->refresh();
        }
}

SelectionView* SelectionOverlayController::viewOf(const SelectionInput& input) const {
    // Matched by address: the input has to be the very object its view holds, not a copy.
    for (SelectionView* view : views_)
        if (&view->input() == &input)
            return view;
    return nullptr;
}

SelectionView* SelectionOverlayController::viewUnderPointer() const {
    QScreen* screen = ScreenGeometry::screenWithMouse();
    for (SelectionView* view : views_)
        if (view->input().screen() == screen)
            return view;
    return nullptr;
}

void SelectionOverlayController::refreshAll(bool everything) {
    for (SelectionView* view : std::as_const(views_))
        view->refresh(everything);
}

void SelectionOverlayController::startAllInOne() {
    // Created before the early returns below, so the bar is there even when no area can be
    // restored.
    bar_ = std::make_unique<AllInOneBar>(this);
    const std::optional<LastArea> last = Prefs::lastArea(settings());
    if (!last)
        return;
    SelectionView* view = nullptr;
    for (SelectionView* candidate : std::as_const(views_))
        if (sources_.displayID &&
            sources_.displayID(candidate->input().screen()) == last->displayID) {
            view = candidate;
            break;
        }
    if (!view)
        return; // that display is gone
    // The stored area is already in the display's own top-left coordinates.
    const QRectF area = last->rect.intersected(view->input().bounds());
    // The screen may be smaller than when the area was stored: 1800 to 2200 on a 1920-point screen
    // shrinks to 120 points and is kept, while a remainder under 4 points is dropped.
    if (area.isEmpty() || area.width() < 4 || area.height() < 4)
        return;
    view->input().setSelection(QRectF(area.toAlignedRect()));
    // Set before the refresh so that the hint is painted with the area. It lasts until a press
    // starts a move, a resize or a new area.
    showingRestoredArea_ = true;
    view->refresh();
    // setSelection() does not inform the host, so the active screen and the bar are brought up to
    // date here.
    selectionChanged(view->input());
}
