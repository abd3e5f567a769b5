/*
 * Runs one sampling from the requests for stills to the single report. pick() puts a Session on
 * the heap, which requests a still of each screen without waiting in between and counts the
 * answers. When the last one is in, it builds a view per usable still and takes the input. A
 * click, a cancel and a failure all end in finish(), which gives the input back, hides the views,
 * tells the caller and schedules the session's own deletion. The continuations run on the
 * session's thread, so the shared state needs no lock.
 */
#include "tools/ScreenColorSampler.h"

#include "capture/core/CaptureService.h"
#include "core/FailureMessage.h"
#include "core/ScreenGeometry.h"
#include "design/HUD.h"
#include "platform/overlay/InputGrab.h"
#include "tools/HeldInput.h"
#include "tools/ScreenColorSamplerView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace ScreenColorSampler {

namespace {

// One run: the stills, one view per screen that has one, the grab, and the one report.
class Session : public QObject {
public:
    Session(QObject* context, Done done, Sources sources)
        : context_(context)
        , done_(std::move(done))
        , sources_(std::move(sources))
        , input_(sources_.grab, this) {}

    // The views are created without a parent widget, so the session has to delete them.
    ~Session() override { qDeleteAll(views_); }

    void start() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        remaining_ = int(screens.size());
        if (remaining_ == 0 || !sources_.still) {
            fail(QStringLiteral("No screen is available."));
            return;
        }
        // Count and slots are both set before the first request, so an early answer cannot end the
        // wait, and slot i keeps the order of the screens whatever order the stills arrive in.
        stills_.resize(screens.size());
        for (qsizetype i = 0; i < screens.size(); ++i) {
            QPointer<QScreen> screen = screens[i];
            sources_.still(screens[i])
                .then(this,
                      [this, i, screen](ScreenImage still) {
                          // A screen unplugged during the capture leaves its slot empty, but its
                          // answer still counts.
                          if (screen)
                              stills_[i] = {screen, still};
                          stillArrived();
                      })
                .onFailed(this, [this] {
                    if (!firstError_)
                        firstError_ = failureMessage(std::current_exception());
                    stillArrived();
                });
        }
    }

private:
    struct Still {
        QPointer<QScreen> screen;
        ScreenImage image;
    };

    // Runs once per screen, on success and on failure alike. With three screens remaining_ goes 3,
    // 2, 1, 0, and only the third call goes on to build views.
    void stillArrived() {
        if (--remaining_ > 0)
            return;
        // Every still is in before the first view maps, so none shows a view of ours.
        for (const Still& still : std::as_const(stills_)) {
            if (!still.screen || still.image.image.isNull())
                continue;
            auto* view = new ScreenColorSamplerView(still.image, still.screen->geometry(),
                                                    [this](const std::optional<QColor>& color) {
                                                        finish({color, std::nullopt});
                                                    });
            view->setScreen(still.screen);
            views_.append(view);
        }
        if (views_.isEmpty()) {
            fail(firstError_.value_or(QStringLiteral("The screen could not be read.")));
            return;
        }
        QScreen* pointerScreen = ScreenGeometry::screenWithMouse();
        // The first view takes the keyboard when the pointer's screen gave no still.
        ScreenColorSamplerView* key = views_.front();
        for (ScreenColorSamplerView* view : std::as_const(views_)) {
            view->show();
            view->raise();
            if (view->screen() == pointerScreen)
                key = view;
        }
        key->activateWindow();
        key->setFocus(Qt::OtherFocusReason);
        input_.take(key, [this](bool held) {
            if (!held)
                fail(QStringLiteral("Another program holds the keyboard or the pointer."));
        });
    }

    void fail(const QString& reason) {
        HUD::show(failureTitle(), reason, QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        finish({std::nullopt, reason});
    }

    void finish(const Outcome& outcome) {
        if (finished_)
            return;
        finished_ = true;
        input_.release();
        for (ScreenColorSamplerView* view : std::as_const(views_))
            view->hide();
        if (context_ && done_)
            done_(outcome);
        // Deferred because finish() may be running inside a mouse or key handler of a view, which
        // the destructor deletes.
        deleteLater();
    }

    QPointer<QObject> context_;
    Done done_;
    // Must stay declared before input_, whose initialiser reads sources_.grab.
    Sources sources_;
    HeldInput input_;
    QList<Still> stills_;
    QList<ScreenColorSamplerView*> views_;
    // Reported only when no view could be built; one readable screen is enough to go on.
    std::optional<QString> firstError_;
    int remaining_ = 0;
    bool finished_ = false;
};

} // namespace

Sources Sources::system(const CaptureService& capture) {
    Sources s;
    s.still = [&capture](QScreen* screen) {
        return capture.captureDisplay(ScreenGeometry::displayID(screen), std::nullopt, false);
    };
    s.grab = [] { return InputGrab::create(); };
    return s;
}

QString failureTitle() {
    return QStringLiteral("Couldn't freeze the screen");
}

void pick(QObject* context, Done done, Sources sources) {
    auto* session = new Session(context, std::move(done), std::move(sources));
    session->start();
}

} // namespace ScreenColorSampler
