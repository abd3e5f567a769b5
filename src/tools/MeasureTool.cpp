/*
 * Runs the ruler from freezing the screens to closing its windows. start() asks for all stills at
 * once, and the last one to arrive or fail calls open(), which makes one view per usable still and
 * then takes the input. Views report back through handlers for measuring, copying and closing. The
 * counter run_ ties the late answers to their run: start() and stop() both raise it, so a callback
 * holding an older number does nothing.
 */
#include "tools/MeasureTool.h"

#include "capture/core/CaptureService.h"
#include "core/FailureMessage.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "design/HUD.h"
#include "platform/overlay/InputGrab.h"
#include "tools/HeldInput.h"
#include "tools/MeasureView.h"
#include "tools/ScreenColorSampler.h"
#include "util/ScrollStitcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

// One frozen screen. The screen pointer is a QPointer because the screen can be unplugged while
// stills are under way; an entry that failed keeps it null.
struct MeasureTool::Still {
    QPointer<QScreen> screen;
    ScreenImage image;
    QImage pixels;
};

MeasureTool::Environment MeasureTool::Environment::system(const CaptureService& capture) {
    Environment env;
    env.still = [&capture](QScreen* screen) {
        return capture.captureDisplay(ScreenGeometry::displayID(screen), std::nullopt, false);
    };
    env.grab = [] { return InputGrab::create(); };
    env.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    return env;
}

// The HeldInput reads environment_ and not the parameter, which has been moved from by then; this
// needs environment_ declared before input_.
MeasureTool::MeasureTool(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
    , input_(std::make_unique<HeldInput>(environment_.grab)) {}

// The views have no parent widget and their handlers point to this object, so they are closed
// here.
MeasureTool::~MeasureTool() {
    stop();
}

QString MeasureTool::helpDetail() {
    return QStringLiteral("Hover for distances, drag for a box. Ctrl+C copies, Esc closes.");
}

void MeasureTool::start() {
    // Drops windows destroyed elsewhere, which would otherwise count as an open ruler and block
    // the start.
    windows.removeAll(nullptr);
    if (!windows.isEmpty() || opening_)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty() || !environment_.still) {
        fail(QStringLiteral("No screen is available."));
        return;
    }
    opening_ = true;
    const quint64 run = ++run_;
    struct Gathering {
        QList<Still> stills;
        std::optional<QString> firstError;
        int remaining = 0;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->stills.resize(screens.size());
    gathering->remaining = int(screens.size());
    // The count drops first in the condition, so it goes down even for an outdated run. The
    // callers below run in this object's thread, so the count needs no lock.
    const auto arrived = [this, run, gathering] {
        if (--gathering->remaining > 0 || run != run_)
            return;
        open(gathering->stills, gathering->firstError);
    };
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QPointer<QScreen> screen = screens[i];
        environment_
            .still(screens[i])
            // The pixel copy of a 5K still is made on the worker, not the GUI thread.
            .then(QtFuture::Launch::Async,
                  [](ScreenImage still) {
                      return std::pair(still, ScrollStitcher::pixels(still.image));
                  })
            .then(this,
                  [gathering, i, screen, arrived](std::pair<ScreenImage, QImage> still) {
                      // Stored by index, so the order of the screens holds whichever still arrives
                      // first. A screen that is gone or a null image leaves its slot empty, and
                      // open() skips it.
                      if (screen && !still.second.isNull())
                          gathering->stills[i] = {screen, still.first, still.second};
                      arrived();
                  })
            .onFailed(this, [gathering, arrived] {
                if (!gathering->firstError)
                    gathering->firstError = failureMessage(std::current_exception());
                arrived();
            });
    }
}

// Partial success is enough: the error is shown only when no view could be made.
void MeasureTool::open(const QList<Still>& stills, const std::optional<QString>& firstError) {
    opening_ = false;
    QScreen* pointerScreen = ScreenGeometry::screenWithMouse();
    MeasureView* key = nullptr;
    MeasureView::Handlers handlers;
    // A window on its way out may still hear the pointer: only open rulers measure.
    handlers.measured = [this](const QString& text) {
        if (!windows.isEmpty())
            lastMeasurement = text;
    };
    handlers.copy = [this] { copy(); };
    // Closed after the event that asked for it has been handled.
    handlers.close = [this] {
        QMetaObject::invokeMethod(
            this, [this] { stop(); }, Qt::QueuedConnection);
    };
    for (const Still& still : stills) {
        if (!still.screen)
            continue;
        auto* view = new MeasureView(still.image, still.pixels, still.screen->geometry(), handlers);
        view->setScreen(still.screen);
        windows.append(view);
        view->show();
        view->raise();
        // The first view is the fallback, replaced by the one on the pointer's screen if that was
        // frozen.
        if (!key || still.screen == pointerScreen)
            key = view;
    }
    if (!key) {
        fail(firstError.value_or(QStringLiteral("The screen could not be read.")));
        return;
    }
    key->activateWindow();
    key->setFocus(Qt::OtherFocusReason);
    const quint64 run = run_;
    input_->take(key, [this, run](bool held) {
        // The ruler may have been closed before the answer came.
        if (run != run_)
            return;
        if (!held) {
            // Comes before fail(), which shows a message but closes no windows.
            stop();
            fail(QStringLiteral("Another program holds the keyboard or the pointer."));
            return;
        }
        TestLog::record(QStringLiteral("window-opened"),
                        {{"window", "ruler"}, {"count", int(windows.size())}});
        HUD::show(QStringLiteral("Measure"), helpDetail(), QStringLiteral("ruler"), 2.5);
    });
}

void MeasureTool::fail(const QString& reason) {
    opening_ = false;
    HUD::show(ScreenColorSampler::failureTitle(), reason,
              QStringLiteral("exclamationmark.triangle.fill"), 2.5);
}

// Also cancels an opening under way: raising run_ makes the arriving stills and the input answer
// fall away.
void MeasureTool::stop() {
    ++run_;
    opening_ = false;
    input_->release();
    if (!windows.isEmpty())
        TestLog::record(QStringLiteral("window-closed"), {{"window", "ruler"}});
    for (const QPointer<QWidget>& window : std::as_const(windows))
        if (window) {
            // Hidden at once, but deleted from the event loop, so a view is not destroyed while
            // one of its own events is being handled.
            window->hide();
            window->deleteLater();
        }
    windows.clear();
}

// Without any measurement so far it does nothing, and the clipboard keeps its content.
void MeasureTool::copy() {
    if (!lastMeasurement)
        return;
    if (environment_.copyText)
        environment_.copyText(*lastMeasurement);
    HUD::show(QStringLiteral("Copied ") + *lastMeasurement, QString(), QStringLiteral("ruler"),
              1.6);
}
