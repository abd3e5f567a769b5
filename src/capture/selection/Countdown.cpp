/*
 * Runs the self-timer as a self-deleting object on the event loop. The constructor shows the panel
 * and starts watching Esc, begin() puts up the first number, and tick() either counts down and
 * schedules the next step or ends the run. The completed and the cancelled path both end in
 * deliver(), which reports the result and frees the object.
 */
#include "capture/selection/Countdown.h"

#include "capture/selection/CountdownView.h"
#include "core/TestLog.h"
#include "design/GlassSurface.h"
#include "design/controls/PassivePanel.h"
#include "platform/input/EscapeKeyMonitor.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

// One run: owns its panel and Esc monitor, steps once a second, and deletes itself.
class CountdownRun : public QObject {
public:
    CountdownRun(int seconds, const QRectF& around, QObject* context,
                 std::function<void(bool)> done)
        : remaining_(seconds)
        , context_(context)
        , done_(std::move(done))
        , monitor_(EscapeKeyMonitor::create()) {
        const bool translucent = GlassSurface::translucencyAvailable();
        view_ = new CountdownView(seconds, translucent);
        view_->setObjectName("Countdown");
        PassivePanel::configure(view_, translucent);
        const QSize size = view_->sizeHint();
        view_->setGeometry(int(around.center().x() - size.width() / 2.0),
                           int(around.center().y() - size.height() / 2.0), size.width(),
                           size.height());
        view_->show();
        // Esc only sets a flag; the next tick() or the delayed deliver() reads it, so a press
        // takes effect at the end of the running second.
        monitor_->start([this] { cancelled_ = true; });
        // Logged once Escape is watched, so that a test may press it at once.
        TestLog::record("window-opened", {{"window", "countdown"}});
    }

    ~CountdownRun() override {
        monitor_->stop();
        delete view_;
    }

    void begin() {
        // Zero or negative seconds skip the counting, yet the result still arrives through a
        // timer, so `done` never runs inside run().
        if (remaining_ < 1) {
            finish();
            return;
        }
        view_->setValue(remaining_, false);
        QTimer::singleShot(1000, this, [this] { tick(); });
    }

private:
    void tick() {
        if (cancelled_) {
            hidePanel();
            deliver(false);
            return;
        }
        // The number 1 has had its full second here. With seconds = 3 the ticks at 1 s and 2 s
        // show 2 and 1, and the tick at 3 s finishes.
        if (remaining_ < 2) {
            finish();
            return;
        }
        --remaining_;
        view_->setValue(remaining_, true);
        QTimer::singleShot(1000, this, [this] { tick(); });
    }

    // Hide, then wait 0.08 s so the panel is gone from the screen before the capture.
    void finish() {
        hidePanel();
        QTimer::singleShot(80, this, [this] { deliver(!cancelled_); });
    }

    void hidePanel() {
        if (view_->isVisible()) {
            view_->hide();
            TestLog::record("window-closed", {{"window", "countdown"}});
        }
    }

    void deliver(bool completed) {
        monitor_->stop();
        TestLog::record("countdown", {{"result", completed ? "done" : "cancelled"}});
        // The QPointer turns null when the context object is destroyed; the callback is then
        // skipped, but the run still deletes itself.
        if (context_ && done_)
            done_(completed);
        deleteLater();
    }

    int remaining_;
    QPointer<QObject> context_;
    std::function<void(bool)> done_;
    std::unique_ptr<EscapeKeyMonitor> monitor_;
    CountdownView* view_ = nullptr;
    bool cancelled_ = false;
};

} // namespace

namespace Countdown {

void run(int seconds, const QRectF& around, QObject* context, std::function<void(bool)> done) {
    auto* run = new CountdownRun(seconds, around, context, std::move(done));
    run->begin();
}

} // namespace Countdown
