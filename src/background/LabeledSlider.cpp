/*
 * Keeps an exact double in value_ beside the slider's coarser integer position. A drag runs from
 * position to value_, then to the label and the signal. setValue runs the other way and keeps the
 * number it was given, even where the slider can only sit at its nearest end. Both paths end in
 * valueText, so the label follows value_ and not the slider.
 */
#include "background/LabeledSlider.h"

#include "design/DS.h"
#include "design/controls/TextLabel.h"
#include "design/controls/WheelGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Slider positions across the range: fine enough to feel continuous.
constexpr int steps = 10000;

QLabel* label(const QString& text, qreal size, const QColor& color, QWidget* parent) {
    return TextLabel::make(text, DS::systemFont(size, QFont::Medium), color, parent);
}
} // namespace

LabeledSlider::LabeledSlider(const QString& caption, double minimum, double maximum, bool percent,
                             QWidget* parent)
    : LabeledSlider(caption, minimum, maximum,
                    Format([percent](double value) { return text(value, percent); }), parent) {}

LabeledSlider::LabeledSlider(const QString& caption, double minimum, double maximum, Format format,
                             QWidget* parent)
    : QWidget(parent)
    , minimum_(minimum)
    , maximum_(maximum)
    , format_(std::move(format)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(caption, 12, DS::Graphite::g200, this));
    row->addStretch(1);
    // The format is called with 0 before any value is set, so a custom format must accept 0 even
    // when the range excludes it.
    valueLabel_ = label(format_(0), 11, DS::Graphite::g300, this);
    row->addWidget(valueLabel_);
    column->addLayout(row);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    slider_->setAccessibleName(caption);
    QPalette palette = slider_->palette();
    palette.setColor(QPalette::Highlight, DS::accent);
    slider_->setPalette(palette);
    // Scrolling an inspector past the row leaves its value alone.
    WheelGuard::install(slider_);
    column->addWidget(slider_);

    // value_ and the label change before the signal goes out, so slots that call value() or
    // valueText() see the new state. Over a range of 10 to 50, position 2500 gives 10 + 40 × 2500
    // / 10000 = 20.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        value_ = minimum_ + (maximum_ - minimum_) * position / steps;
        valueLabel_->setText(valueText());
        Q_EMIT valueChanged(value_);
    });
}

// A value that is not finite and an empty or reversed range map to 0, which keeps a zero divisor
// and NaN out of the arithmetic. Over 10 to 50, a value of 60 clamps to position 10000.
int LabeledSlider::position(double value) const {
    if (!std::isfinite(value) || maximum_ <= minimum_)
        return 0;
    const double t = std::clamp((value - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
    return int(std::lround(t * steps));
}

void LabeledSlider::setValue(double value) {
    value_ = value;
    // Without the blocker the slider's handler would replace value_ with the clamped position's
    // value: 60 over 10 to 50 would turn into 50.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(position(value));
    valueLabel_->setText(valueText());
}

QString LabeledSlider::valueText() const {
    return format_(value_);
}

namespace {
// 2^63: the first double beyond the 64-bit integers.
constexpr double kIntegerLimit = 9223372036854775808.0;

// Keeps the cast to qint64 in text() defined, since converting a double outside the integer's
// range is undefined behaviour.
bool showable(double value) {
    return std::isfinite(value) && std::abs(value) < kIntegerLimit;
}

const QString kNoValue = QStringLiteral("\u2013");
} // namespace

QString LabeledSlider::text(double value, bool percent) {
    const double shown = percent ? value * 100 : value;
    if (!showable(shown))
        return kNoValue;
    const QString digits = QString::number(qint64(std::trunc(shown)));
    return percent ? digits + QLatin1Char('%') : digits;
}

// The conversion rounds where text() truncates: 0.599 with scale 100 and "%.0f%%" gives "60%", not
// "59%".
QString LabeledSlider::formatted(const char* format, double value, double scale) {
    const double shown = value * scale;
    if (!showable(shown))
        return kNoValue;
    // QString::asprintf always formats numbers in the C locale.
    return QString::asprintf(format, shown);
}
