#pragma once

#include "settings/SettingsEnvironment.h"

#include <QColor>
#include <QWidget>

class ColorWell;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class SettingsPicker;

// The Recording page: video format and countdown, the microphone and camera with the
// camera bubble's look, click highlights, keystroke captions with whether typed keys can be
// seen, GIF recording, and what happens while recording. Every control is bound to its
// user default. Device lists and the key check come from the environment's
// RecordingInputs, read on workers: the page shows what is known and follows updates.
class RecordingSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit RecordingSettingsView(const SettingsEnvironment& environment,
                                   QWidget* parent = nullptr);

    // "Countdown: off" for 0, else "Countdown: 3 seconds" (also for 1).
    static QString countdownLabel(qint64 seconds);
    // The Video footer: where recording starts (with the record hot key, when one is set)
    // and how it stops or is discarded.
    static QString videoFooter(const QString& hotKey);

    QLabel* countdownText() const { return countdownText_; }
    QSpinBox* countdownStepper() const { return countdown_; }
    SettingsPicker* microphonePicker() const { return microphone_; }
    SettingsPicker* cameraPicker() const { return camera_; }
    ColorWell* colorWell() const { return colorWell_; }
    QSlider* clickSizeSlider() const { return clickSize_; }
    QSlider* keySizeSlider() const { return keySize_; }
    SettingsPicker* gifWidthPicker() const { return gifWidth_; }
    QLabel* keystrokeText() const { return keystrokeText_; }
    QLabel* videoFooterText() const { return videoFooter_; }
    QLineEdit* startScriptField() const { return startScript_; }
    QLineEdit* stopScriptField() const { return stopScript_; }

    // What the colour dialog does with a picked colour: stores its "#RRGGBB" form.
    void pickColor(const QColor& color);
    // Opens the colour dialog (without opacity) on the colour shown.
    void chooseColor();

    // Slider positions per point of size: the sliders store fractional sizes.
    static constexpr int kSliderScale = 10;

private:
    void showDevices();
    void showKeystrokes();
    void showVideoFooter();

    const SettingsEnvironment& environment_;
    Defaults& defaults_;
    QLabel* countdownText_;
    QSpinBox* countdown_;
    SettingsPicker* microphone_;
    SettingsPicker* camera_;
    ColorWell* colorWell_;
    QSlider* clickSize_;
    QSlider* keySize_;
    SettingsPicker* gifWidth_;
    QLabel* keystrokeIcon_;
    QLabel* keystrokeText_;
    QLabel* videoFooter_;
    QLineEdit* startScript_;
    QLineEdit* stopScript_;
};
