#pragma once

#include <QWidget>

class AccentSwitchStyle;
class ProgressSpinner;
class LabeledSlider;
class QAbstractButton;
class QLabel;
class SecondaryButtonStyle;
class StudioModel;

// The content of the inspector's "Audio" section; the inspector adds the title.
// "Recording volume", the "Clean up voice" switch (it turns on only once the clean-up has
// succeeded; meanwhile it is disabled with a spinner), and the background music: its name
// with a remove button and "Music volume" while there is one, else "Add Background Music…".
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioAudioSection : public QWidget {
    Q_OBJECT
public:
    explicit StudioAudioSection(StudioModel& model, QWidget* parent = nullptr);

    // The music file's name without folder and extension.
    static QString musicName(const QString& path);

    LabeledSlider* volumeSlider() const { return volume_; }
    AccentSwitchStyle* cleanVoiceSwitch() const { return cleanVoice_; }
    ProgressSpinner* cleanVoiceSpinner() const { return spinner_; }
    QWidget* musicRow() const { return musicRow_; }
    // The name as shown, shortened in the middle when it does not fit.
    QLabel* musicLabel() const { return musicName_; }
    QAbstractButton* removeMusicButton() const { return removeMusic_; }
    LabeledSlider* musicVolumeSlider() const { return musicVolume_; }
    SecondaryButtonStyle* addMusicButton() const { return addMusic_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProject();
    void showBusy();
    void showMusicName();

    StudioModel& model_;
    LabeledSlider* volume_;
    AccentSwitchStyle* cleanVoice_;
    ProgressSpinner* spinner_;
    QWidget* musicRow_;
    QLabel* musicName_;
    QAbstractButton* removeMusic_;
    LabeledSlider* musicVolume_;
    SecondaryButtonStyle* addMusic_;
    QString fullMusicName_;
};
