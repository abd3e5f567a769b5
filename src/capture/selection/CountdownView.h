#pragma once

#include <QWidget>

class ControlAnimation;

// The large number of the self-timer on a 112-point glass square (radius 30), inside a
// 24-point clear margin: 160 × 160 points in all. A new value rolls in from above.
class CountdownView : public QWidget {
public:
    explicit CountdownView(int value, bool translucent, QWidget* parent = nullptr);

    int value() const { return value_; }
    // Shows `value`; `animated` rolls the digits downwards with the spring.
    void setValue(int value, bool animated);

    QSize sizeHint() const override { return QSize(160, 160); }
    // The glass square inside the view.
    static QRectF glassRect();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int value_;
    int previous_;
    bool translucent_;
    ControlAnimation* roll_;
};
