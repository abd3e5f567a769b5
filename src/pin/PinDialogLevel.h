#pragma once

#include <QObject>

class QWidget;
class WindowKeeper;

// Pins float above every normal window, and so above the application's own dialogs, which
// a window manager stacks as normal windows: a pin could hide the very dialog it asked for
// (Save As…) or the Open Image dialog. While a pin is open, every dialog of the application
// is shown at the pins' level instead; a window manager maps a window on top of its level,
// so the dialog opens above the pins.
class PinDialogLevel : public QObject {
public:
    // Starts watching the application's dialogs while pins of `windows` are open (once for
    // the keeper, which owns the watcher), and lifts the dialogs already open.
    static void pinOpened(WindowKeeper& windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PinDialogLevel(WindowKeeper& windows);
    static void lift(QWidget* dialog);

    WindowKeeper& windows_;
};
