#include "shell/StatusItemController.h"

#include "core/TestLog.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "shell/RecordingMenu.h"
#include "shell/RecordingStateSource.h"
#include "tools/IntervalCapture.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

StatusItemController::StatusItemController(RecordingStateSource& recording,
                                           IntervalCapture& interval, QMenu* statusMenu,
                                           QIcon brandMark, QObject* parent)
    : QObject(parent)
    , recording_(recording)
    , interval_(interval)
    , statusMenu_(statusMenu)
    , brandMark_(std::move(brandMark))
    , elapsedTimer_(this) {
    elapsedTimer_.setInterval(elapsedIntervalMs);
    connect(&elapsedTimer_, &QTimer::timeout, this, &StatusItemController::refreshElapsed);
    connect(&tray_, &QSystemTrayIcon::activated, this, &StatusItemController::activated);
    apply();
}

void StatusItemController::show() {
    tray_.show();
}

void StatusItemController::updateStatusItem(RecordingController::State state) {
    state_ = state;
    apply();
}

void StatusItemController::updateIntervalStatus(const std::optional<QString>& progress) {
    intervalProgress_ = progress;
    apply();
}

// Every change derives the whole look again from both sources, so that no caller can leave
// the icon in a look that no longer matches what runs.
void StatusItemController::apply() {
    const StatusItemLook next =
        StatusItemLook::derive(state_, recording_.elapsed(), intervalProgress_);
    look_ = next;
    if (look_.refreshesElapsed())
        elapsedTimer_.start(); // restarts: one timer, never a second one
    else
        elapsedTimer_.stop();
    if (iconKind_ != look_.kind || iconBadge_ != look_.badge) {
        tray_.setIcon(iconFor(look_));
        iconKind_ = look_.kind;
        iconBadge_ = look_.badge;
    }
    tray_.setToolTip(look_.trayToolTip());
    // Only the idle look opens the status menu; the others act on a click.
    QMenu* menu = look_.click == StatusItemLook::Click::openMenu ? statusMenu_.data() : nullptr;
    if (tray_.contextMenu() != menu)
        tray_.setContextMenu(menu);
    Q_EMIT lookChanged();
}

void StatusItemController::refreshElapsed() {
    const auto elapsed = recording_.elapsed();
    if (!elapsed || !look_.refreshesElapsed())
        return;
    look_.title = StatusItemLook::elapsedTitle(state_, *elapsed);
    tray_.setToolTip(look_.trayToolTip());
    Q_EMIT lookChanged();
}

QIcon StatusItemController::iconFor(const StatusItemLook& look) const {
    if (look.symbol.isEmpty())
        return brandMark_;
    // A template image takes the panel's own ink: white on the dark panels we target.
    const QColor ink = look.tint.value_or(QColor(Qt::white));
    if (look.badge.isEmpty())
        return Symbols::icon(look.symbol, ink);
    return QIcon(badged(look.symbol, ink, look.badge));
}

QPixmap StatusItemController::badged(const QString& symbol, const QColor& ink,
                                     const QString& badge) {
    // The symbol in the upper part of a 32-pixel square, the count on a dark plate across its
    // foot in the largest bold type that fits the width.
    constexpr int side = 32;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, symbol, QRectF(4, 0, 24, 20), 17, ink);
    const QRectF plate(0, 17, side, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 200));
    p.drawRoundedRect(plate, 4, 4);
    QFont font = DS::systemFont(12, QFont::Bold);
    font.setPixelSize(14);
    while (font.pixelSize() > 7 && QFontMetricsF(font).horizontalAdvance(badge) > plate.width() - 2)
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(plate, Qt::AlignCenter, badge);
    return pixmap;
}

void StatusItemController::activated(QSystemTrayIcon::ActivationReason reason) {
    const bool left = reason == QSystemTrayIcon::Trigger;
    const bool right = reason == QSystemTrayIcon::Context;
    if (!left && !right)
        return;
    switch (look_.click) {
    case StatusItemLook::Click::openMenu:
        // The tray opens the context menu on a right click by itself.
        if (left && statusMenu_)
            statusMenu_->popup(QCursor::pos());
        return;
    case StatusItemLook::Click::stopRecording:
        stopRecordingClicked(right ? Qt::RightButton : Qt::LeftButton,
                             QGuiApplication::queryKeyboardModifiers());
        return;
    case StatusItemLook::Click::stopInterval:
        if (left)
            stopIntervalClicked();
        return;
    case StatusItemLook::Click::none:
        return;
    }
}

void StatusItemController::stopRecordingClicked(Qt::MouseButton button,
                                                Qt::KeyboardModifiers modifiers) {
    if (button == Qt::RightButton || modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        showRecordingMenu();
        return;
    }
    recording_.stop(modifiers.testFlag(Qt::AltModifier));
}

void StatusItemController::showRecordingMenu() {
    RecordingMenu::build(recordingMenu_, state_ == RecordingController::State::paused,
                         {[this] { recording_.togglePause(); }, [this] { recording_.stop(false); },
                          [this] { recording_.stop(true); }});
    // Just below the icon where the tray reports where it is, else at the pointer.
    const QRect icon = tray_.geometry();
    const QPoint at =
        icon.isValid() ? icon.topLeft() + QPoint(0, icon.height() + 4) : QCursor::pos();
    TestLog::record("recording-menu", {{"paused", state_ == RecordingController::State::paused}});
    recordingMenu_.popup(at);
}

void StatusItemController::stopIntervalClicked() {
    interval_.stop();
}
