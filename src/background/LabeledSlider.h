#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

// A caption with the value on the right over a continuous slider. The value text is the
// value truncated toward zero ("63" for 63.9), or for a percentage the value × 100 truncated
// with "%" ("59%" for 0.599). Values outside the range show as the number they hold; a value
// that is not finite or lies beyond the 64-bit integers shows "–". A row can instead be given
// its own value text (see Format). In a scrolling panel the slider takes the mouse wheel only
// once clicked (WheelGuard).
class LabeledSlider : public QWidget {
    Q_OBJECT
public:
    // The value text of a value, for rows whose text is not a truncated number.
    using Format = std::function<QString(double)>;

    LabeledSlider(const QString& caption, double minimum, double maximum, bool percent,
                  QWidget* parent = nullptr);
    LabeledSlider(const QString& caption, double minimum, double maximum, Format format,
                  QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value without emitting valueChanged.
    void setValue(double value);
    QString valueText() const;
    QSlider* slider() const { return slider_; }

    static QString text(double value, bool percent);
    // `format`, a C-style format with one floating-point conversion ("%.1f×", "%.0f%%"),
    // applied to value × scale in the C locale, whatever the user's numeric locale; a
    // result that is not finite or lies beyond the 64-bit integers shows "–".
    static QString formatted(const char* format, double value, double scale = 1);

Q_SIGNALS:
    // The user moved the slider.
    void valueChanged(double value);

private:
    int position(double value) const;

    double minimum_, maximum_;
    Format format_;
    double value_ = 0;
    QLabel* valueLabel_;
    QSlider* slider_;
};
