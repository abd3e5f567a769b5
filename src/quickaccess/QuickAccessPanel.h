#pragma once

#include <QWidget>

// The frameless window of one card: a stay-on-top tool window on every desktop that never
// takes the keyboard focus, so clicking a card leaves the typing in the user's application.
// Translucent where a compositor runs (the card draws its own shadow in the panel's margin);
// otherwise clipped to the card's rounded outline.
class QuickAccessPanel : public QWidget {
public:
    explicit QuickAccessPanel(QWidget* content);

    // Shows the panel without activating it.
    void orderFront();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* content_;
    bool translucent_;
};
