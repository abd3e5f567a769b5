#include "design/KeyPanel.h"

#include "platform/window/QtX11.h"
#include "platform/window/WindowHints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {
// How often, and for how long, the focus is looked at after the panel took the keyboard.
constexpr int kHoldCheckMs = 100;
constexpr int kHoldChecks = 50;
} // namespace

KeyPanel::KeyPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          WindowHints::bypassWindowManager | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel is seldom the active window (it shows without taking the focus), and Qt shows
    // tool tips only in the active window unless told otherwise: its icon-only buttons
    // would never explain themselves.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::ClickFocus);
    hold_.setInterval(kHoldCheckMs);
    connect(&hold_, &QTimer::timeout, this, &KeyPanel::checkHold);
}

void KeyPanel::keyPressEvent(QKeyEvent* event) {
    if (onKey)
        onKey(event);
    event->accept();
}

void KeyPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!watching_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        watching_ = true;
    }
}

void KeyPanel::takeKeyboard() {
    // A few times at most: a window manager that insists keeps the focus.
    retakes_ = 3;
    activateWindow();
    // The window manager may also move the focus before this panel was ever active in Qt's
    // eyes, and then no activation change comes: the focus is looked at for a while too.
    holdChecks_ = 0;
    hold_.start();
}

void KeyPanel::hideEvent(QHideEvent* event) {
    retakes_ = 0;
    hold_.stop();
    QWidget::hideEvent(event);
}

void KeyPanel::checkHold() {
    if (retakes_ <= 0 || !isVisible() || ++holdChecks_ > kHoldChecks) {
        hold_.stop();
        return;
    }
    if (isActiveWindow() || QApplication::activeWindow() ||
        QtX11::focusOnAProgram(QtX11::connection()))
        return;
    --retakes_;
    activateWindow();
}

void KeyPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || retakes_ <= 0 ||
        !isVisible())
        return;
    // Another window of ours, or a program's window the user chose, keeps the focus; only
    // a focus left on no program's window (the window manager's own) is taken back.
    if (QApplication::activeWindow() || QtX11::focusOnAProgram(QtX11::connection()))
        return;
    --retakes_;
    activateWindow();
}

// Outside the window manager nobody focuses a clicked panel: take the keyboard ourselves
// before the press reaches the control under it.
bool KeyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && !isActiveWindow())
        activateWindow();
    return QWidget::eventFilter(watched, event);
}
