#pragma once

#include <QObject>

class QWidget;

// Pins float above every normal window, and so above the application's own dialogs, which
// a window manager stacks as normal windows: a pin could hide the very dialog it asked for
// (Save As…) or the Open Image dialog. While a pin is open, every dialog of the application
// is shown at the pins' level instead; a window manager maps a window on top of its level,
// so the dialog opens above the pins.
class PinDialogLevel : public QObject {
public:
    // Starts watching the application's dialogs (once), and lifts the dialogs already open.
    static void pinOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void lift(QWidget* dialog);
};
