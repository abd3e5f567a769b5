#pragma once

#include <QWidget>
#include <functional>

// The window of one pin: frameless, above normal windows on every desktop, and able to take
// the keyboard focus so that the pin's keys work. Closing it by any means tells `onClose`.
class PinPanel : public QWidget {
public:
    PinPanel();

    std::function<void()> onClose;
    // Keeps the image's proportions when the window is resized by its edge.
    QSizeF aspect;

    // Lets clicks, scrolling and hovering pass to the windows beneath, or takes them again.
    void setClickThrough(bool through);
    bool isClickThrough() const;

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};
