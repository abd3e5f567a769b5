// Runs the real selection overlay on the display for end-to-end tests and prints its result.
//   area       a plain area overlay
//   allinone   the all-in-one overlay; an area result is remembered as the last area
//   window     a plain overlay that starts in window mode
// A second argument "tips" also reports the capture bar's icon-only buttons once it shows
// ("icon <x> <y> <tool tip>", the button's centre on the screen) and each tool tip as it
// appears ("tip <text>").
// Prints "ready" once the overlay is on screen, then one line:
//   result area <x> <y> <w> <h> <screen>
//   result allInOne <action> <x> <y> <w> <h> <screen>
//   result window <id> <owner>
//   result cancelled
#include "capture/selection/SelectionOverlayController.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "shell/DisplayServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString describe(const SelectionResult& r) {
    const auto area = [&r] {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(r.rect.x())
            .arg(r.rect.y())
            .arg(r.rect.width())
            .arg(r.rect.height())
            .arg(r.screen ? r.screen->name() : QStringLiteral("-"));
    };
    switch (r.kind) {
    case SelectionResult::Kind::area:
        return "result area " + area();
    case SelectionResult::Kind::allInOne:
        return "result allInOne " + toString(r.action) + " " + area();
    case SelectionResult::Kind::window:
        return QStringLiteral("result window %1 %2").arg(r.window->id).arg(r.window->ownerName);
    case SelectionResult::Kind::cancelled:
        break;
    }
    return QStringLiteral("result cancelled");
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2)
        return 2;
    const QString mode = argv[1];
    // The user's settings file, which the end-to-end tests write (the last area).
    Defaults defaults(AppPaths::settingsFile());
    Prefs::registerDefaults(defaults);
    // Lives until the process ends: kept overlay windows still watch their exposes then.
    auto* display = new DisplayServices;

    SelectionOverlayController::Configuration config;
    config.allInOne = mode == "allinone";
    if (config.allInOne)
        config.hint = SelectionOverlayController::allInOneHint();
    if (mode == "window")
        config.mode = SelectionMode::window;
    config.settings = &defaults;

    const auto sources = display->overlaySources();
    auto* controller = new SelectionOverlayController(config, sources);
    QObject::connect(controller, &SelectionOverlayController::overlayShown, &app,
                     [] { say("ready"); });
    QObject::connect(
        controller, &SelectionOverlayController::finished, &app,
        [&](const SelectionResult& result) {
            // What the capture coordinator does after an area capture.
            if (result.kind == SelectionResult::Kind::allInOne && result.screen) {
                const QRect local = result.rect.translated(-result.screen->geometry().topLeft());
                Prefs::setLastArea(LastArea{QRectF(local), sources.displayID(result.screen)},
                                   defaults);
            }
            say(describe(result));
            QTimer::singleShot(100, &app, &QApplication::quit);
        });
    if (argc > 2 && QString(argv[2]) == "tips") {
        // Polled rather than hooked: the tool tip and the bar are the toolkit's and the
        // overlay's own windows, shown in their own time.
        auto* poll = new QTimer(&app);
        auto* reported = new QSet<QAbstractButton*>;
        auto* lastTip = new QString;
        QObject::connect(poll, &QTimer::timeout, &app, [reported, lastTip] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
                    if (!button->isVisible() || !button->text().isEmpty() ||
                        button->toolTip().isEmpty() || reported->contains(button))
                        continue;
                    reported->insert(button);
                    const QPoint centre = button->mapToGlobal(button->rect().center());
                    say(QStringLiteral("icon %1 %2 %3")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(button->toolTip()));
                }
            }
            const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
            if (tip != *lastTip && !tip.isEmpty())
                say("tip " + tip);
            *lastTip = tip;
        });
        poll->start(50);
    }
    const auto open = [controller] { controller->run(); };
    if (controller->needsStills())
        controller->loadSnapshots().then(controller, open);
    else
        open();
    return app.exec();
}
