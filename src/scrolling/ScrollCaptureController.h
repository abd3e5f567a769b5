#pragma once

#include "capture/selection/SelectionOverlayController.h"
#include "core/RequestToken.h"
#include "core/ScreenImage.h"
#include "scrolling/ScrollFrames.h"
#include "util/ScrollStitcher.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class CaptureService;
class Defaults;
class KeyPanel;
class QScreen;
class RegionBorder;
class Replies;
class ScrollCaptureModel;
class ScrollClickTuner;
class SyntheticInput;
class X11Connection;

// Scrolling capture: the user marks the area that scrolls (or the capture bar hands one
// over), presses Start and scrolls by hand or lets the capture turn the wheel; the area is
// grabbed every 0.11 s (0.26 s while scrolling automatically), each frame goes to the
// stitcher on a worker thread, and Done delivers the stitched page as a capture of kind
// scrolling. The area's border and the panel lie outside the area, so grabs never see them
// and nothing of ours blinks. The request of the URL that started it is answered by its
// outcome: the page, "cancelled" on Cancel or Esc, or an error.
class ScrollCaptureController : public QObject {
public:
    struct Environment {
        std::function<QFuture<SelectionResult>(const SelectionOverlayController::Configuration&)>
            select;
        // One frame of `rect` (points, the screen's own coordinates, origin top-left).
        std::function<QFuture<ScreenImage>(QScreen* screen, const QRectF& rect)> grab;
        std::function<std::unique_ptr<ScrollFrames>(const QImage& first, bool horizontal)> frames;
        std::function<void(const ScreenImage& page, RequestToken token)> deliver;
        Replies* replies = nullptr;
        // None when the display server offers no synthetic input.
        std::function<std::unique_ptr<SyntheticInput>()> syntheticInput;
        // Runs `then` after `ms` milliseconds on the GUI thread (unless the controller is gone).
        std::function<void(int ms, QObject* context, std::function<void()> then)> after;
        // Seconds on a monotonic clock.
        std::function<double()> now;
        // Whether the border and the panel are shown (tests of the loop alone leave them out).
        bool windows = true;
        // The defaults that say whether the screen is frozen while the area is chosen; none
        // (tests of the loop) leaves it live.
        const Defaults* settings = nullptr;
        // The system's services over `settings`: frames from `capture`, the area chosen on
        // the overlay with `overlay`, synthetic input on `connection` (none without one).
        // The capture service and the connection outlive the controller.
        static Environment system(const Defaults& settings, const CaptureService& capture,
                                  SelectionOverlayController::Sources overlay,
                                  X11Connection* connection);
    };

    static constexpr int kManualMs = 110;
    static constexpr int kAutoMs = 260;
    static constexpr double kRefreshSeconds = 0.4;
    static constexpr double kMinSide = 40;
    static constexpr int kPreviewSide = 360;

    explicit ScrollCaptureController(Environment environment, QObject* parent = nullptr);
    ~ScrollCaptureController() override;

    // Replaces the services (tests of the controller's callers); not while active.
    void setEnvironment(Environment environment) { environment_ = std::move(environment); }

    // True from start() until the capture has torn down.
    bool active = false;

    // Starts a capture of `region` (global points) on `screen`; with no region (or no
    // screen) the user selects one first. Ignored while a capture runs.
    void start(std::optional<QRectF> region, QScreen* screen, RequestToken token = {});

    // --- State for tests and the panel ---
    ScrollCaptureModel* model() const { return model_.get(); }
    KeyPanel* panel() const { return panel_.get(); }
    RegionBorder* border() const { return border_.get(); }
    QRectF region() const { return region_; }
    bool autoScrolling() const { return autoScrolling_; }
    int clicksPerStep() const;

    // The panel's actions, as its buttons and keys call them.
    void pressStart();
    void pressAuto();
    void pressDone();
    void pressCancel();
    void otherKey();

private:
    void areaChosen(const SelectionResult& result);
    void prepare(const QRectF& region, QScreen* screen);
    void begin();
    void schedulePass();
    void pass();
    // Offers `frame` to the stitcher off the GUI thread; added() takes the answer.
    void stitch(const QImage& frame);
    void added(const ScrollStitcher::AddResult& result);
    void refresh(const std::optional<ScrollStitcher::AddResult>& result);
    bool scrollStep();
    void toggleAuto();
    void setAutoScrolling(bool on);
    void autoUnavailable();
    void finish();
    QPoint deviceCentre() const;
    void end(const std::function<void()>& answer);
    void tearDown();

    Environment environment_;
    RequestToken token_;
    std::unique_ptr<ScrollCaptureModel> model_;
    std::unique_ptr<KeyPanel> panel_;
    std::unique_ptr<RegionBorder> border_;
    // Shared with the worker adding a frame, which may still run when the capture ends.
    std::shared_ptr<ScrollFrames> frames_;
    std::unique_ptr<SyntheticInput> input_;
    std::unique_ptr<ScrollClickTuner> tuner_;
    QRectF region_;
    QPointer<QScreen> screen_;
    bool started_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool autoScrolling_ = false;
    bool grabbing_ = false;
    double scale_ = 2.0;
    int sameInARow_ = 0;
    double lastRefresh_ = -1e9;
    quint64 startWindow_ = 0;
    std::optional<QPoint> placedPointer_;
    quint64 run_ = 0;
};
