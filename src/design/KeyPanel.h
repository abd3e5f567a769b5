#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QKeyEvent;

// A floating panel of the capture tools (the capture bar, tool palettes) that can always
// take the keyboard: it sits above everything outside the window manager, shows the tool
// tips of its controls while another window is active, takes the focus when clicked, and
// hands every key that no control inside it used to `onKey`. Such keys go no further;
// without `onKey` they are dropped.
class KeyPanel : public QWidget {
public:
    explicit KeyPanel(QWidget* parent = nullptr);

    std::function<void(QKeyEvent*)> onKey;

    // Activates the panel so that keys reach it, and keeps it active against a window
    // manager that moves the focus to a window of its own afterwards (openbox does so once
    // the selection overlay before the panel is gone). A click on another program's window
    // still takes the focus away; hiding the panel ends the hold.
    void takeKeyboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkHold();

    bool watching_ = false;
    int retakes_ = 0; // how often the keyboard may still be taken back; 0: no hold
    QTimer hold_;     // looks at the focus for a while after `takeKeyboard`
    int holdChecks_ = 0;
};
