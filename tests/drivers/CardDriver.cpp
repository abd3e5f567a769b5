// Runs real quick-access cards on the display for end-to-end tests.
//   geometry   three cards (1920×1080, 1600×1200, 3000×300 images, side right, size 1);
//              prints "card <image width> <x> <y> <width> <height>" for each, bottom first
//   restore    eleven cards dismissed, then eleven restores; prints "cards <count>"
//   actions    one 400×300 card whose actions stay (close-after-action off); prints
//              "button <name> <x> <y>" for Copy, Save and Close, "card <x> <y>" for its
//              centre and "ready"; then "saved <path>" and "closed" as they happen, and
//              keeps running (it owns the clipboard) until it is stopped
#include "UserServices.h"
#include "core/TestLog.h"
#include "quickaccess/QuickAccessCard.h"
#include "quickaccess/QuickAccessCardView.h"
#include "quickaccess/QuickAccessManager.h"
#include "quickaccess/QuickAccessPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

ScreenImage image(int w, int h) {
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(40, 120, 200));
    return ScreenImage{bitmap, 1.0};
}

// The application's services over the user's settings, built in main once the application
// object exists.
UserServices* user = nullptr;

QuickAccessManager& manager() {
    return user->services.cards();
}

// Runs `then` once the slide animations are over.
void afterSlides(std::function<void()> then) {
    QTimer::singleShot(QuickAccessManager::slideInMs + 300, qApp, std::move(then));
}

void geometry() {
    for (const QSize size : {QSize(1920, 1080), QSize(1600, 1200), QSize(3000, 300)})
        manager().present({image(size.width(), size.height()), {}, {}, {}});
    afterSlides([] {
        for (QuickAccessCard* card : manager().cards()) {
            const QRect f = card->panel()->geometry();
            say(QStringLiteral("card %1 %2 %3 %4 %5")
                    .arg(card->entry().image.image.width())
                    .arg(f.x())
                    .arg(f.y())
                    .arg(f.width())
                    .arg(f.height()));
        }
        qApp->quit();
    });
}

void restore() {
    for (int i = 0; i < 11; ++i)
        manager().present({image(200 + i, 100), {}, {}, {}});
    while (!manager().cards().isEmpty())
        manager().cards().last()->close();
    for (int i = 0; i < 11; ++i)
        manager().restoreRecentlyClosed();
    afterSlides([] {
        say(QStringLiteral("cards %1").arg(manager().cards().size()));
        qApp->quit();
    });
}

void actions() {
    user->defaults.setBool("overlayCloseAfterAction", false);
    const QString saves = QDir::home().filePath("Saves");
    QDir().mkpath(saves);
    user->defaults.setString("saveDirectory", saves);
    manager().present({image(400, 300), {}, {}, {}});
    QPointer<QuickAccessCard> card = manager().cards().first();
    QObject::connect(card, &QObject::destroyed, qApp, [] { say("closed"); });
    // Reports a save once the entry holds its file.
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [card, watch] {
        if (card && card->entry().savedURL) {
            say("saved " + *card->entry().savedURL);
            watch->stop();
        }
    });
    watch->start(50);
    afterSlides([card] {
        if (!card)
            return;
        for (const char* name : {"Copy", "Save", "Close"}) {
            QAbstractButton* b = card->view()->button(name);
            const QPoint c = b->mapToGlobal(b->rect().center());
            say(QStringLiteral("button %1 %2 %3").arg(name).arg(c.x()).arg(c.y()));
        }
        const QRect f = card->panel()->geometry();
        say(QStringLiteral("card %1 %2").arg(f.center().x()).arg(f.center().y()));
        say("ready");
    });
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2)
        return 2;
    UserServices built;
    user = &built;
    built.defaults.setString("overlaySide", "right");
    built.defaults.setDouble("overlaySize", 1.0);
    const QString mode = argv[1];
    if (mode == "geometry")
        geometry();
    else if (mode == "restore")
        restore();
    else if (mode == "actions")
        actions();
    else
        return 2;
    return app.exec();
}
