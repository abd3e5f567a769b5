#pragma once

#include <QWidget>

class AccentSwitchStyle;
class LabeledSlider;
class PillSegmented;
class QLabel;
class StudioModel;

// The content of the inspector's "Cursor" section; the inspector adds the title (and dims
// the whole section when the recording has no cursor track). Whether the Studio draws its
// own cursor, its style, size and smoothing, the click effect and sound and fading while
// idle, with a warning when the recording already shows the system cursor. Its controls
// are bound to the open project (InspectorRows) and update in place.
class StudioCursorSection : public QWidget {
    Q_OBJECT
public:
    explicit StudioCursorSection(StudioModel& model, QWidget* parent = nullptr);

    AccentSwitchStyle* drawCursorSwitch() const { return drawCursor_; }
    // Shown while the recorded video holds the system cursor and the Studio draws its own.
    QLabel* warning() const { return warning_; }
    PillSegmented* stylePicker() const { return style_; }
    LabeledSlider* sizeSlider() const { return size_; }
    LabeledSlider* smoothingSlider() const { return smoothing_; }
    AccentSwitchStyle* clickEffectSwitch() const { return clickEffect_; }
    AccentSwitchStyle* hideIdleSwitch() const { return hideIdle_; }
    AccentSwitchStyle* clickSoundSwitch() const { return clickSound_; }

    static bool showsWarning(const StudioModel& model);

private:
    StudioModel& model_;
    AccentSwitchStyle* drawCursor_;
    QLabel* warning_;
    PillSegmented* style_;
    LabeledSlider* size_;
    LabeledSlider* smoothing_;
    AccentSwitchStyle* clickEffect_;
    AccentSwitchStyle* hideIdle_;
    AccentSwitchStyle* clickSound_;
};
