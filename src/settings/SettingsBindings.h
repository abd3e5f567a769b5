#pragma once

#include "core/settings/Setting.h"

#include <QList>
#include <QString>
#include <QVariant>

class AccentSwitchStyle;
class Autostart;
class SettingsPicker;
class QWidget;

// Controls bound to one user default each, in the Defaults they are handed (which must
// outlive them): they show the stored (or registered) value when made, the setting's declared
// default for a key without any value, and store a change the moment the user makes it. A stored
// value that matches no choice selects none and stays stored until the user picks one.
namespace SettingsBindings {

enum class Kind { text, integer, number };

struct Choice {
    QString title;
    QVariant value;
};

AccentSwitchStyle* toggle(const QString& label, const Setting<bool>& setting, Defaults& defaults,
                          QWidget* parent = nullptr);
// The launch-at-login switch: shows whether the autostart entry is on and, on a change by
// the user, turns it on or off and then shows the entry's real state (a refused change
// turns the switch back without a message). Disabled without an autostart.
AccentSwitchStyle* launchAtLogin(const QString& label, Autostart* autostart,
                                 QWidget* parent = nullptr);
// Choices compare exactly with the stored value read as the setting's type (doubles too).
SettingsPicker* picker(const Setting<QString>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent = nullptr);
SettingsPicker* picker(const Setting<qint64>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent = nullptr);
SettingsPicker* picker(const Setting<double>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent = nullptr);
// The index of the choice equal to `stored`, or -1.
int choiceIndex(const QList<Choice>& choices, const QVariant& stored, Kind kind);

;

} // namespace SettingsBindings
