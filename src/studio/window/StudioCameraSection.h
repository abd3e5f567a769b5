#pragma once

#include <QList>
#include <QWidget>

class AccentSwitchStyle;
class CameraCornerButton;
class LabeledSlider;
class PillSegmented;
class StudioModel;

// The content of the inspector's "Camera" section, for recordings with a camera; the
// inspector adds the title. The base camera layout; while a bubble is used anywhere in the
// recording (the base layout or a camera span), the bubble's corner, size and shape; then
// mirroring, cutting the person out, and hiding the bubble while nobody speaks (usable once
// the recording's voice analysis is there). Its controls are bound to the open project
// (InspectorRows) and update in place.
class StudioCameraSection : public QWidget {
    Q_OBJECT
public:
    explicit StudioCameraSection(StudioModel& model, QWidget* parent = nullptr);

    PillSegmented* layoutPicker() const { return layout_; }
    // The corner row, the size slider and the shape picker: shown only while a bubble is used.
    QWidget* bubbleGroup() const { return bubble_; }
    // Bottom-right, bottom-left, top-right, top-left.
    const QList<CameraCornerButton*>& cornerButtons() const { return corners_; }
    LabeledSlider* sizeSlider() const { return size_; }
    PillSegmented* shapePicker() const { return shape_; }
    AccentSwitchStyle* mirrorSwitch() const { return mirror_; }
    AccentSwitchStyle* removeBackgroundSwitch() const { return removeBackground_; }
    AccentSwitchStyle* hideWhenSilentSwitch() const { return hideWhenSilent_; }

    static bool usesBubble(const StudioModel& model);

private:
    void refresh();
    void showVoice();

    StudioModel& model_;
    PillSegmented* layout_;
    QWidget* bubble_;
    QList<CameraCornerButton*> corners_;
    LabeledSlider* size_;
    PillSegmented* shape_;
    AccentSwitchStyle* mirror_;
    AccentSwitchStyle* removeBackground_;
    AccentSwitchStyle* hideWhenSilent_;
};
