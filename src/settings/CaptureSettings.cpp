/*
 * Builds the page's form from top to bottom and ties its controls to stored defaults. The switches
 * and the background picker are made by shared helpers, while the padding slider and the delay box
 * are wired by hand, as each also updates a text beside it. Both get their stored value before
 * their signal is connected, so opening the page writes nothing for them. The padding row is shown
 * or hidden according to the stored background.
 */
#include "settings/CaptureSettings.h"

#include "core/settings/CapturePrefs.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

namespace {
// The slider works in tenths of a point, so it stores fractional values.
constexpr int kSliderScale = 10;
} // namespace

using namespace SettingsBindings;
using namespace CapturePrefs;

// Drops the fraction rather than rounding: 48.9 reads as "Padding 48 pt".
QString CaptureSettings::paddingLabel(double padding) {
    // Not a number (not stored that way, but a hand-edited file may say so): shown as 0.
    const double whole = std::isfinite(padding) ? std::trunc(padding) : 0;
    return "Padding " + QString::number(qint64(whole)) + " pt";
}

QString CaptureSettings::delayLabel(qint64 seconds) {
    return "Delay: " + QString::number(seconds) + " seconds";
}

// Keeps a reference to the defaults, which the slots write through later, so they must outlive the
// page.
CaptureSettings::CaptureSettings(Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults) {
    setObjectName("page-capture");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* area = form->addSection("Area selection");
    area->addRow(toggle("Freeze screen while selecting", freezeScreen, defaults_));
    area->addRow(toggle("Show magnifier", showMagnifier, defaults_));
    area->addRow(toggle("Show crosshair guides", showCrosshair, defaults_));
    area->addHelp("Space toggles area and window mode. While dragging, hold Space to move the "
                  "selection, Shift for a square, Alt to grow from the center. Arrow keys nudge "
                  "the pointer.");

    SettingsSection* content = form->addSection("Content");
    content->addRow(toggle("Include mouse pointer", captureCursor, defaults_));
    // Without a compositor X11 windows have no shadow of their own: the switch takes in the
    // frame the window manager draws (title bar and border), so it is named for that.
    content->addRow(toggle("Include window frame and shadow", windowShadow, defaults_));

    SettingsSection* window = form->addSection("Window captures");
    SettingsPicker* background = picker(windowBackground, defaults_,
                                        {{"None", "none"},
                                         {"Desktop wallpaper", "wallpaper"},
                                         {"Default background style", "savedStyle"}});
    window->addRow("Background", background);
    auto* paddingBox = new QWidget();
    auto* paddingLayout = new QHBoxLayout(paddingBox);
    paddingLayout->setContentsMargins(0, 0, 0, 0);
    paddingLayout->setSpacing(12);
    const double padding = windowBackgroundPadding.value(defaults_);
    paddingText_ = SettingsControls::label(paddingLabel(padding));
    paddingText_->setMinimumWidth(110);
    padding_ = new QSlider(Qt::Horizontal);
    // The range is 160 to 1600 in slider steps, one step being a tenth of a point.
    padding_->setRange(16 * kSliderScale, 160 * kSliderScale);
    // A value that is not finite becomes 48 before the clamp, as lround has no defined result for
    // NaN. The rest is held to 16 to 160 and then scaled: 48.5 becomes step 485, and 200 becomes
    // 1600. The stored value itself stays as it is until the slider moves.
    padding_->setValue(int(std::lround(
        std::clamp(std::isfinite(padding) ? padding : 48.0, 16.0, 160.0) * kSliderScale)));
    paddingLayout->addWidget(paddingText_);
    paddingLayout->addWidget(padding_, 1);
    paddingRow_ = window->addRow(paddingBox);
    window->addHelp("Set the default style in the editor's Background panel with Save as Default.");
    // Connected once the stored value is shown: only the user's changes are stored.
    connect(padding_, &QSlider::valueChanged, this, [this](int value) {
        // Converted to double before dividing, or the tenths would be lost: step 485 is stored as
        // 48.5 while the label shows 48.
        const double points = double(value) / kSliderScale;
        windowBackgroundPadding.set(points, defaults_);
        paddingText_->setText(paddingLabel(points));
    });
    // followBackground reads the stored default, not the picker, so the new choice has to be
    // stored before this slot runs. Qt calls the slots of a signal in the order they were
    // connected, so the place of this line matters.
    connect(background, &SettingsPicker::activated, this, &CaptureSettings::followBackground);
    followBackground();

    SettingsSection* timer = form->addSection("Self-timer");
    const qint64 seconds = selfTimerSeconds.value(defaults_);
    auto* delayBox = new QWidget();
    auto* delayLayout = new QHBoxLayout(delayBox);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayText_ = SettingsControls::label(delayLabel(seconds));
    delay_ = new QSpinBox();
    delay_->setRange(1, 30);
    // Clamped as qint64 first, so a huge stored number is not cut to int before the limits apply.
    delay_->setValue(int(std::clamp<qint64>(seconds, 1, 30)));
    delay_->setFont(DS::systemFont(13));
    delayLayout->addWidget(delayText_);
    delayLayout->addStretch(1);
    delayLayout->addWidget(delay_);
    timer->addRow(delayBox);
    connect(delay_, &QSpinBox::valueChanged, this, [this](int value) {
        selfTimerSeconds.set(value, defaults_);
        delayText_->setText(delayLabel(value));
    });
    form->finish();
}

// The padding matters for every background but exactly "none".
void CaptureSettings::followBackground() {
    // Hiding the row leaves the slider and the stored padding alone, so both are back when a
    // background is chosen again.
    paddingRow_->setVisible(windowBackground.value(defaults_) != "none");
}
