#include "pin/PinDialogLevel.h"

#include "design/WindowKeeper.h"
#include "pin/PinController.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWindow>

PinDialogLevel::PinDialogLevel(WindowKeeper& windows)
    : QObject(&windows)
    , windows_(windows) {
    qApp->installEventFilter(this);
}

void PinDialogLevel::pinOpened(WindowKeeper& windows) {
    if (!windows.findChild<PinDialogLevel*>(QString(), Qt::FindDirectChildrenOnly))
        new PinDialogLevel(windows);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            lift(window);
}

bool PinDialogLevel::eventFilter(QObject* watched, QEvent* event) {
    // Show reaches a window before it is mapped, so the window manager reads the new level
    // when it maps the window.
    if (event->type() == QEvent::Show && !PinController::all(windows_).isEmpty() &&
        watched->isWidgetType())
        lift(static_cast<QWidget*>(watched));
    return false;
}

void PinDialogLevel::lift(QWidget* dialog) {
    if (!dialog->isWindow() || !qobject_cast<QDialog*>(dialog))
        return;
    // On the native window: changing the widget's own flags would re-create and hide it.
    if (QWindow* handle = dialog->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
}
