#pragma once

#include "design/controls/PillSegmented.h"

#include "studio/StudioSettings.h"

#include <QString>

class AccentSwitchStyle;
class QWidget;
class StudioModel;

// The switches and pickers of the look sections: every switch of the inspector carries its
// label at 12.5 points, medium weight; every picker is 28 points high and shares the
// section's width among its options.
namespace InspectorControls {

AccentSwitchStyle* toggle(const QString& label, const QString& toolTip = {},
                          QWidget* parent = nullptr);
// A switch bound to one Bool field of the project (InspectorRows::bind).
AccentSwitchStyle* toggle(StudioModel& model, const QString& label, const QString& toolTip,
                          bool (StudioSettings::*read)() const,
                          void (StudioSettings::*write)(bool));
PillSegmented* picker(const QList<PillSegmented::Option>& options, QWidget* parent = nullptr);

} // namespace InspectorControls
