#pragma once

#include <QAbstractButton>

class ControlAnimation;

// A labelled switch: the label on the left, a 36 × 20 capsule on the right whose white thumb
// slides to the trailing end on the accent gradient when on. Only a tap on the switch itself
// flips it; the label does not.
class AccentSwitchStyle : public QAbstractButton {
public:
    explicit AccentSwitchStyle(const QString& label, bool isOn = false, QWidget* parent = nullptr);

    // The switch's track inside the widget.
    QRectF trackRect() const;
    // 0 with the thumb at the leading end, 1 at the trailing end; 0 while disabled, which
    // looks off whatever value the switch keeps.
    qreal thumbPosition() const;

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent*) override;

private:
    ControlAnimation* thumb_;
};
