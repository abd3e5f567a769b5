#pragma once

#include <QAbstractButton>

// The card's secondary text button ("Save"): 30 points high, semibold 12.5-point white text
// on a glassy rounded rectangle that brightens while pressed, with a faint white rim.
class GlassCardButton : public QAbstractButton {
public:
    explicit GlassCardButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
