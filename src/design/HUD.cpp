/*
 * Shows one message card at a time. show() discards the previous panel, builds, places and fades
 * in a new one, and arms a timer that leads to fadeOut(), which hides and deletes it. gPanel and
 * gHideWork turn null when Qt destroys their objects, so a later show() can test them. Timer and
 * animations are children of the panel and die with it.
 */
#include "design/HUD.h"

#include "core/TestLog.h"
#include "design/GlassSurface.h"
#include "design/HUDView.h"
#include "design/controls/PassivePanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace HUD {

namespace {
QPointer<HUDView> gPanel;
QPointer<QTimer> gHideWork;

constexpr int kFadeIn = 150;
constexpr int kFadeOut = 250;
// The card's top edge sits this far below the top of the work area.
constexpr int kCardTop = 28;

void fadeOut(HUDView* panel) {
    // With no start value the fade begins at the current opacity, so a message that ends during
    // its fade-in dims from where it stands.
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(kFadeOut);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, panel, [panel] {
        panel->hide();
        // A newer message's panel is never cleared by an older message's fade-out.
        if (gPanel == panel) {
            gPanel = nullptr;
            TestLog::record("hud-hidden");
        }
        // Deletion is deferred because this runs inside a signal of the animation, which is the
        // panel's own child.
        panel->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

QWidget* currentPanel() {
    return gPanel;
}

void show(const QString& title, const QString& detail, const QString& symbol, double duration) {
    // The old panel lives until its deferred deletion runs, so its timer is stopped here lest it
    // still start a fade.
    if (gHideWork)
        gHideWork->stop();
    if (gPanel) {
        gPanel->hide();
        gPanel->deleteLater();
        gPanel = nullptr;
    }

    const bool translucent = GlassSurface::translucencyAvailable();
    auto* panel = new HUDView(title, detail, symbol, translucent);
    panel->setObjectName("HUD");
    PassivePanel::configure(panel, translucent);
    const QSize size = panel->sizeHint();
    panel->resize(size);

    // No screen contains the pointer in a gap between monitors; the primary one serves then.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::center() rounds down, hence the 1: on a 1920 wide area at 0 it gives 959, so a
        // 300 wide panel lands at 960 - 150 = 810 with 810 free on both sides.
        const int x = area.center().x() + 1 - size.width() / 2;
        // The clear margin is taken off so that the card, not the window, sits at kCardTop: with a
        // margin of 24 the window starts 4 below the area's top.
        const int y = area.top() + kCardTop - panel->margin();
        panel->move(x, y);
    }
    panel->setWindowOpacity(0.0);
    panel->show();
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(kFadeIn);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    gPanel = panel;

    const QRect card = panel->cardRect().translated(panel->pos());
    TestLog::record("hud", {{"title", title},
                            {"detail", detail},
                            {"symbol", symbol},
                            {"duration", duration},
                            {"x", card.x()},
                            {"y", card.y()},
                            {"width", card.width()},
                            {"height", card.height()}});

    auto* hide = new QTimer(panel);
    hide->setSingleShot(true);
    QObject::connect(hide, &QTimer::timeout, panel, [panel] { fadeOut(panel); });
    // Seconds become milliseconds, 1.5 giving 1500; a negative duration counts as zero.
    hide->start(int(std::max(0.0, duration) * 1000));
    gHideWork = hide;
}

} // namespace HUD
