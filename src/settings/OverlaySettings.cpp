#include "settings/OverlaySettings.h"

#include "design/controls/AccentSwitchStyle.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"

#include <QVBoxLayout>

namespace {
// The user defaults of this page.
namespace Keys {
const QString side = "overlaySide";
const QString screen = "overlayScreen";
const QString size = "overlaySize";
const QString autoClose = "overlayAutoCloseSeconds";
const QString closeAfter = "overlayCloseAfterAction";
} // namespace Keys
} // namespace

using namespace SettingsBindings;

OverlaySettings::OverlaySettings(QWidget* parent)
    : QWidget(parent) {
    setObjectName("page-quickAccess");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* section = form->addSection("Quick Access Overlay");
    section->addRow("Position",
                    picker(Keys::side, Kind::text,
                           {{"Bottom left", "left"}, {"Bottom right", "right"}}, "left"));
    section->addRow("Display",
                    picker(Keys::screen, Kind::text,
                           {{"Display with the pointer", "mouse"}, {"Main display", "main"}},
                           "mouse"));
    // Exact comparison, as read back from the settings file: 1.2 selects nothing.
    size_ =
        picker(Keys::size, Kind::number, {{"Small", 0.8}, {"Medium", 1.0}, {"Large", 1.3}}, 1.0);
    section->addRow("Size", size_);
    section->addRow("Auto-close", picker(Keys::autoClose, Kind::integer,
                                         {{"Never", 0},
                                          {"After 5 seconds", 5},
                                          {"After 10 seconds", 10},
                                          {"After 30 seconds", 30},
                                          {"After 1 minute", 60}},
                                         0));
    section->addRow(toggle("Close after Copy or Save", Keys::closeAfter, true));
    section->addHelp("Hover a thumbnail for actions, drag it into any app, swipe sideways to "
                     "dismiss. Shift-click Save to choose a location.");
    form->finish();
}
