#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class AccentSwitchStyle;
class Autostart;
class SettingsPicker;
class QWidget;

// Controls bound to one user default each: they show the stored (or registered) value when
// made, with the page's own default for a key without any value, and store a change the
// moment the user makes it. A stored value that matches no choice selects none and stays
// stored until the user picks one.
namespace SettingsBindings {

enum class Kind { text, integer, number };

struct Choice {
    QString title;
    QVariant value;
};

AccentSwitchStyle* toggle(const QString& label, const QString& key, bool pageDefault,
                          QWidget* parent = nullptr);
// The launch-at-login switch: shows whether the autostart entry is on and, on a change by
// the user, turns it on or off and then shows the entry's real state (a refused change
// turns the switch back without a message). Disabled without an autostart.
AccentSwitchStyle* launchAtLogin(const QString& label, Autostart* autostart,
                                 QWidget* parent = nullptr);
// Choices compare exactly with the stored value read as `kind` (doubles too).
SettingsPicker* picker(const QString& key, Kind kind, const QList<Choice>& choices,
                       const QVariant& pageDefault, QWidget* parent = nullptr);
// The index of the choice equal to `stored`, or -1.
int choiceIndex(const QList<Choice>& choices, const QVariant& stored, Kind kind);
// The stored value of `key` as `kind`, else `pageDefault`.
QVariant storedValue(const QString& key, Kind kind, const QVariant& pageDefault);
void store(const QString& key, Kind kind, const QVariant& value);

} // namespace SettingsBindings
