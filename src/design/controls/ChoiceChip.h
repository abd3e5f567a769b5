#pragma once

#include <QAbstractButton>

class ControlAnimation;

// A text toggle in a capsule, with a check mark in front of the title while on.
class ChoiceChip : public QAbstractButton {
public:
    ChoiceChip(const QString& title, bool isOn, QWidget* parent = nullptr);

    QString accessibilityValue() const { return isChecked() ? "On" : "Off"; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ControlAnimation* on_;
};
