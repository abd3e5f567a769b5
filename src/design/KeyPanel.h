#pragma once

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool watching_ = false;
};
