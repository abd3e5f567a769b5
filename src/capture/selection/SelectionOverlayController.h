#pragma once

#include "capture/core/SelectionResult.h"
#include "capture/selection/SelectionHost.h"
#include "core/DisplayID.h"
#include "core/ScreenImage.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class AllInOneBar;
class CaptureService;
class Defaults;
class InputGrab;
class MapExposeFilter;
class QScreen;
class QTimer;
class SelectionView;

// One run of the selection overlay: one window per screen on which the user drags out an
// area, picks a window, clicks for the whole screen or cancels; in all-in-one runs the
// capture bar rides along and the last area comes back. The caller gets exactly one
// SelectionResult.
//
// Stills of every screen are taken before any overlay window is mapped (a grab of a covered
// screen would show the overlay), whenever something needs them: a frozen overlay, the
// magnifier, or a desktop without a compositor where a window cannot be see-through.
// While the overlay is up it holds the keyboard and the pointer.
class SelectionOverlayController : public QObject, public SelectionHost {
    Q_OBJECT
public:
    struct Configuration {
        SelectionMode mode = SelectionMode::area;
        bool allowModeSwitch = true;
        bool frozen = false;
        bool clickSelectsScreen = false;
        QString hint;
        bool allInOne = false;
        // The user defaults the overlay reads (crosshair, magnifier, the last area); every
        // run is handed them.
        const Defaults* settings = nullptr;
    };

    // Where stills, windows and display ids come from; tests hand in their own.
    struct Sources {
        std::function<QFuture<ScreenImage>(QScreen*)> still;
        std::function<QList<WindowInfo>()> windows;
        std::function<DisplayID(QScreen*)> displayID; // as the last area stores it
        // Drops the Expose events that mapping an overlay window brings (its first paint
        // covers the window already); none: every Expose is handled. Outlives the views.
        MapExposeFilter* exposes = nullptr;
        // The screen's: stills and windows from `capture`, which outlives the run.
        static Sources system(const CaptureService& capture, MapExposeFilter* exposes);
    };

    // The hints of the callers that show one.
    static QString allInOneHint();

    SelectionOverlayController(const Configuration& configuration, Sources sources,
                               QObject* parent = nullptr);
    ~SelectionOverlayController() override;

    // The whole road: stills when needed, then the overlay. The controller deletes itself
    // once the run has finished.
    static QFuture<SelectionResult> select(const Configuration& configuration, Sources sources);

    // Whether this run needs stills of the screens.
    bool needsStills() const;
    // Takes a still of every screen (failures leave that screen without one).
    QFuture<void> loadSnapshots();
    // Opens the overlay; the future ends with the one result.
    QFuture<SelectionResult> run();
    bool isRunning() const { return promise_ != nullptr; }

    // --- SelectionHost ---
    SelectionMode mode() const override { return mode_; }
    bool allInOne() const override { return config_.allInOne; }
    bool clickSelectsScreen() const override { return config_.clickSelectsScreen; }
    std::optional<double> aspect() const override { return aspect_; }
    std::optional<WindowInfo> hoveredWindow() const override { return hoveredWindow_; }
    void finish(const SelectionResult& result) override;
    void perform(AllInOneAction action, SelectionInput* source = nullptr) override;
    void toggleMode() override;
    void updateHover(QPointF global) override;
    void selectionChanged(SelectionInput& input) override;
    void selectionWillReset(SelectionInput& input) override;
    void endRestoredHint() override;
    QPointF pointerLocation() const override;
    void warpPointer(QPointF global) override;

    // --- What the capture bar calls ---
    // Whole screen of the active selection (else under the pointer) as a screenshot.
    void performFullscreen();
    // Replaces the selection by one of that size (points), kept on its screen.
    void setSize(double width, double height);
    void setAspect(std::optional<double> aspect) { aspect_ = aspect; }
    // Takes keyboard and pointer again after a menu of ours borrowed them.
    void reassertGrab();

    // --- State the views and the bar read ---
    QString hint() const { return config_.hint; }
    bool frozen() const { return config_.frozen; }
    bool showingRestoredArea() const { return showingRestoredArea_; }
    bool paintsStill() const;
    bool showsCrosshair() const { return showCrosshair_; }
    bool showsMagnifier() const { return showMagnifier_ && !config_.allInOne; }
    SelectionView* activeView() const;
    QList<SelectionView*> views() const { return views_; }
    AllInOneBar* bar() const { return bar_.get(); }
    QHash<DisplayID, ScreenImage> snapshots() const { return snapshots_; }
    // The filter the views' map exposes go through, if any.
    MapExposeFilter* exposeFilter() const { return sources_.exposes; }

    // A view reports the pointer entering it: it takes the keyboard, the others forget the
    // pointer.
    void pointerEntered(SelectionView* view);

Q_SIGNALS:
    void finished(const SelectionResult& result);
    // Every overlay window has painted once.
    void overlayShown();

private:
    const Defaults& settings() const;
    SelectionView* viewOf(const SelectionInput& input) const;
    SelectionView* viewUnderPointer() const;
    void makeActive(SelectionView* view);
    void refreshAll(bool everything = false);
    void startAllInOne();
    void tryGrab();
    void giveSnapshot(SelectionView* view);
    void prepareViews();
    SelectionView* takePreparedView(QScreen* screen);
    const QList<WindowInfo>& windowInfos();
    void dimInBackground(DisplayID id);
    void forEachViewOf(DisplayID id, const std::function<void(SelectionView*)>& f);

    Configuration config_;
    Sources sources_;
    SelectionMode mode_;
    std::optional<double> aspect_;
    QPointer<SelectionView> activeView_;
    std::unique_ptr<AllInOneBar> bar_;
    bool showingRestoredArea_ = false;
    QHash<DisplayID, ScreenImage> snapshots_;
    QHash<DisplayID, QImage> dimmedSnapshots_;
    QList<SelectionView*> views_;
    QList<SelectionView*> preparedViews_; // made while the stills are taken, not yet shown
    std::shared_ptr<QPromise<SelectionResult>> promise_;
    std::future<QList<WindowInfo>> windowsLoading_;
    QList<WindowInfo> windowInfos_;
    std::optional<WindowInfo> hoveredWindow_;
    bool showCrosshair_ = true;
    bool showMagnifier_ = true;
    std::unique_ptr<InputGrab> grab_;
    QTimer* grabRetry_ = nullptr;
    int grabAttempts_ = 0;
    QPointer<SelectionView> grabView_;
    int viewsShown_ = 0;
};
