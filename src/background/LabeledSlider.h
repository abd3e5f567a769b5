#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// A caption with the value on the right over a continuous slider. The value text is the
// value truncated toward zero ("63" for 63.9), or for a percentage the value × 100 truncated
// with "%" ("59%" for 0.599). Values outside the range show as the number they hold.
class LabeledSlider : public QWidget {
    Q_OBJECT
public:
    LabeledSlider(const QString& caption, double minimum, double maximum, bool percent,
                  QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value without emitting valueChanged.
    void setValue(double value);
    QString valueText() const;
    QSlider* slider() const { return slider_; }

    static QString text(double value, bool percent);

Q_SIGNALS:
    // The user moved the slider.
    void valueChanged(double value);

private:
    int position(double value) const;

    double minimum_, maximum_;
    bool percent_;
    double value_ = 0;
    QLabel* valueLabel_;
    QSlider* slider_;
};
