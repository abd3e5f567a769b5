/*
 * Builds a column of controls over the shared StudioModel and then keeps up to date the parts that
 * a simple binding cannot. The pickers, the slider and the switches are tied to one setting apiece
 * through InspectorRows, so an edit goes into the model's settings and a change from elsewhere
 * comes back to the control. Two things depend on more than one control's value and are worked out
 * by hand: refresh() follows settingsChanged for the bubble group and the corner buttons, and
 * showVoice() follows voiceChanged for the silence switch. The constructor calls both once at its
 * end, when the widgets they touch exist.
 */
#include "studio/window/StudioCameraSection.h"

#include "background/LabeledSlider.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/TextLabel.h"
#include "studio/window/CameraCornerButton.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

StudioCameraSection::StudioCameraSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The option values are the strings of toString(), and the getter below returns the same
    // strings. Both must use the same form, or the picker could not match the stored layout with
    // an option.
    layout_ = InspectorRows::picker({{toString(CameraLayout::overlay), QStringLiteral("Bubble")},
                                     {toString(CameraLayout::side), QStringLiteral("Side")},
                                     {toString(CameraLayout::camera), QStringLiteral("Full")},
                                     {toString(CameraLayout::screen), QStringLiteral("None")}});
    InspectorRows::bind(
        layout_, model_,
        [](const StudioSettings& s) { return QVariant(toString(s.cameraLayout())); },
        [](StudioSettings& s, const QVariant& value) {
            // A string that names no layout gives no value here and leaves the setting as it was.
            if (const auto layout = cameraLayoutFromString(value.toString()))
                s.setCameraLayout(*layout);
        });
    column->addWidget(layout_);

    // Made without a parent; column->addWidget() further down gives it one. That has to happen
    // before refresh() calls setVisible(), because a parentless widget that is shown becomes a
    // window of its own.
    bubble_ = new QWidget;
    auto* bubble = new QVBoxLayout(bubble_);
    bubble->setContentsMargins(0, 0, 0, 0);
    bubble->setSpacing(10);
    auto* cornerRow = new QHBoxLayout;
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(8);
    cornerRow->addWidget(TextLabel::make(QStringLiteral("Corner"),
                                         DS::systemFont(12, QFont::Medium), DS::Graphite::g200),
                         0, Qt::AlignVCenter);
    cornerRow->addStretch(1);
    // The order here is the order on screen and in corners_, which cornerButtons() promises to its
    // callers.
    for (CameraCorner corner : {CameraCorner::bottomRight, CameraCorner::bottomLeft,
                                CameraCorner::topRight, CameraCorner::topLeft}) {
        auto* button = new CameraCornerButton(corner);
        // The corner is captured by value, since the loop variable is gone when the click comes.
        // The click writes the setting and leaves the buttons alone; refresh() marks the selected
        // one from the settings, so an undo or a click takes the same path.
        connect(button, &QAbstractButton::clicked, this, [this, corner] {
            InspectorRows::change(model_,
                                  [corner](StudioSettings& s) { s.setCameraCorner(corner); });
        });
        cornerRow->addWidget(button, 0, Qt::AlignVCenter);
        corners_.append(button);
    }
    bubble->addLayout(cornerRow);
    // The setting is a fraction and the last argument scales it for display: 0.3 is stored and
    // reads "30%". The slider's range is 0.15 to 0.45, shown as 15% to 45%.
    size_ = InspectorRows::sliderD(QStringLiteral("Size"), 0.15, 0.45, "%.0f%%", 100);
    InspectorRows::bind(
        size_, model_, [](const StudioSettings& s) { return s.cameraSize(); },
        [](StudioSettings& s, double v) { s.setCameraSize(v); });
    bubble->addWidget(size_);
    shape_ =
        InspectorRows::picker({{toString(StudioCameraShape::circle), QStringLiteral("Circle")},
                               {toString(StudioCameraShape::rounded), QStringLiteral("Rounded")}});
    InspectorRows::bind(
        shape_, model_, [](const StudioSettings& s) { return QVariant(toString(s.cameraShape())); },
        [](StudioSettings& s, const QVariant& value) {
            // As with the layout, an unknown string changes nothing.
            if (const auto shape = studioCameraShapeFromString(value.toString()))
                s.setCameraShape(*shape);
        });
    bubble->addWidget(shape_);
    column->addWidget(bubble_);

    mirror_ =
        InspectorRows::toggle(model_, QStringLiteral("Mirror"), QString(),
                              &StudioSettings::cameraMirror, &StudioSettings::setCameraMirror);
    // The setting is kept for when a cut-out model is there; none is installed here.
    removeBackground_ = InspectorRows::toggle(
        model_, QStringLiteral("Remove background"),
        QStringLiteral("Cut yourself out of the camera picture, on this computer. No cut-out "
                       "model is installed on this computer, so the whole picture shows."),
        &StudioSettings::cameraRemoveBackground, &StudioSettings::setCameraRemoveBackground);
    hideWhenSilent_ = InspectorRows::toggle(model_, QStringLiteral("Hide bubble while silent"),
                                            QString(), &StudioSettings::hideCameraWhenSilent,
                                            &StudioSettings::setHideCameraWhenSilent);
    column->addWidget(mirror_);
    column->addWidget(removeBackground_);
    column->addWidget(hideWhenSilent_);

    // Signals report later changes, so the state at opening needs the two direct calls that
    // follow.
    connect(&model_, &StudioModel::settingsChanged, this, &StudioCameraSection::refresh);
    connect(&model_, &StudioModel::voiceChanged, this, &StudioCameraSection::showVoice);
    refresh();
    showVoice();
}

// A span can switch to the bubble for part of a recording whose base layout is another one, so the
// base layout alone does not decide. Base "Side" with one overlay span gives true; base "Side"
// with no spans gives false, as any_of is false for an empty list.
bool StudioCameraSection::usesBubble(const StudioModel& model) {
    const StudioSettings& s = model.settings();
    if (s.cameraLayout() == CameraLayout::overlay)
        return true;
    const QList<CameraSpan>& spans = s.cameraSpans();
    return std::any_of(spans.begin(), spans.end(),
                       [](const CameraSpan& span) { return span.layout == CameraLayout::overlay; });
}

// Hides the bubble's controls as one group, and selects a corner button by comparing its corner
// with the setting. The buttons have different corners, so at most one ends up selected.
void StudioCameraSection::refresh() {
    bubble_->setVisible(usesBubble(model_));
    const CameraCorner corner = model_.settings().cameraCorner();
    for (CameraCornerButton* button : corners_)
        button->setSelected(button->corner() == corner);
}

// Enables the switch by whether a voice analysis exists, not by what it contains. The stored
// setting is not touched, so a choice made earlier is still there when the switch becomes usable.
// The tooltip is set in both cases so that a disabled switch says why.
void StudioCameraSection::showVoice() {
    const bool heard = model_.voice().has_value();
    hideWhenSilent_->setEnabled(heard);
    hideWhenSilent_->setToolTip(
        heard ? QStringLiteral("The bubble fades out after a moment of quiet and back in when "
                               "you talk")
              : QStringLiteral("Needs a recording with sound"));
}
