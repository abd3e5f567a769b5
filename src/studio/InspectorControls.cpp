/*
 * Builds the inspector's switches and pickers with one shared look. The toggle() that takes a
 * model makes a plain switch with the other overload and then binds it to the project.
 */
#include "studio/InspectorControls.h"

#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "studio/InspectorRows.h"

namespace InspectorControls {

AccentSwitchStyle* toggle(const QString& label, const QString& toolTip, QWidget* parent) {
    auto* toggle = new AccentSwitchStyle(label, false, parent);
    toggle->setFont(DS::systemFont(12.5, QFont::Medium));
    toggle->setAccessibleName(label);
    if (!toolTip.isEmpty())
        toggle->setToolTip(toolTip);
    return toggle;
}

// The switch is made without a parent, so the caller has to place it. The lambdas hold the member
// pointers by value and stay valid after this returns.
AccentSwitchStyle* toggle(StudioModel& model, const QString& label, const QString& toolTip,
                          bool (StudioSettings::*read)() const,
                          void (StudioSettings::*write)(bool)) {
    AccentSwitchStyle* made = toggle(label, toolTip);
    InspectorRows::bind(
        made, model, [read](const StudioSettings& s) { return (s.*read)(); },
        [write](StudioSettings& s, bool on) { (s.*write)(on); });
    return made;
}

PillSegmented* picker(const QList<PillSegmented::Option>& options, QWidget* parent) {
    auto* picker = new PillSegmented(options, QVariant(), 28, parent);
    // An explicit minimum overrides the control's own, so a long set of options cannot force the
    // column wider.
    picker->setMinimumWidth(1);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return picker;
}

} // namespace InspectorControls
