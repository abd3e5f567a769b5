/*
 * Builds the overlay's settings page once, in the constructor: one form section whose pickers and
 * switches are made by shared binding helpers. Each helper gets a setting and the defaults object,
 * so no code here copies values back or listens for changes. The defaults are held by reference
 * and must outlive the page.
 */
#include "settings/OverlaySettings.h"

#include "core/settings/QuickAccessPrefs.h"
#include "design/controls/AccentSwitchStyle.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"

#include <QVBoxLayout>

using namespace SettingsBindings;
using namespace QuickAccessPrefs;

OverlaySettings::OverlaySettings(Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults) {
    setObjectName("page-quickAccess");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* section = form->addSection("Quick Access Overlay");
    // Each choice pairs the title shown with the value stored, so a title can be reworded without
    // touching saved settings.
    section->addRow("Position", picker(overlaySide, defaults_,
                                       {{"Bottom left", "left"}, {"Bottom right", "right"}}));
    section->addRow("Display",
                    picker(overlayScreen, defaults_,
                           {{"Display with the pointer", "mouse"}, {"Main display", "main"}}));
    // Exact comparison, as read back from the settings file: 1.2 selects nothing.
    size_ = picker(overlaySize, defaults_, {{"Small", 0.8}, {"Medium", 1.0}, {"Large", 1.3}});
    section->addRow("Size", size_);
    // Stored as whole seconds, with 0 for "Never" and 60 for a minute; a stored 20 would select no
    // row.
    section->addRow("Auto-close", picker(overlayAutoCloseSeconds, defaults_,
                                         {{"Never", 0},
                                          {"After 5 seconds", 5},
                                          {"After 10 seconds", 10},
                                          {"After 30 seconds", 30},
                                          {"After 1 minute", 60}}));
    section->addRow(toggle("Close after Copy or Save", overlayCloseAfterAction, defaults_));
    section->addHelp("Hover a thumbnail for actions, drag it into any app, swipe sideways to "
                     "dismiss. Shift-click Save to choose a location.");
    form->finish();
}
