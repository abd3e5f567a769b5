/*
 * Builds switches and combo boxes that read their state once, when made, and write it back from a
 * signal of the user's action. The three picker overloads differ in the Kind they pass to
 * boundPicker, which fills the box and asks choiceIndex for the starting row. The launch switch
 * has no setting behind it: the Autostart object is both its source and its target. No control
 * here listens for changes made elsewhere, so an open control keeps its state when the setting is
 * written by other code.
 */
#include "settings/SettingsBindings.h"

#include "design/controls/AccentSwitchStyle.h"
#include "platform/session/Autostart.h"
#include "settings/SettingsForm.h"

namespace SettingsBindings {

// Both sides are converted to the kind's type before they are compared, so under Kind::integer the
// text "5" equals the number 5. With duplicate values the first one wins.
int choiceIndex(const QList<Choice>& choices, const QVariant& stored, Kind kind) {
    for (int i = 0; i < choices.size(); ++i) {
        const QVariant& v = choices[i].value;
        const bool equal = kind == Kind::text      ? v.toString() == stored.toString()
                           : kind == Kind::integer ? v.toLongLong() == stored.toLongLong()
                                                   : v.toDouble() == stored.toDouble();
        // An invalid variant converts to "" or 0, so without this check a missing value would
        // select a choice whose value is 0 or empty.
        if (equal && stored.isValid())
            return i;
    }
    return -1;
}

AccentSwitchStyle* toggle(const QString& label, const Setting<bool>& setting, Defaults& defaults,
                          QWidget* parent) {
    auto* toggle = new AccentSwitchStyle(label, setting.value(defaults), parent);
    toggle->setObjectName(setting.key());
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks only: setting the switch from code stores nothing.
    QObject::connect(toggle, &AccentSwitchStyle::clicked, toggle,
                     [setting, &defaults](bool checked) { setting.set(checked, defaults); });
    return toggle;
}

AccentSwitchStyle* launchAtLogin(const QString& label, Autostart* autostart, QWidget* parent) {
    auto* toggle = new AccentSwitchStyle(label, autostart && autostart->isEnabled(), parent);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A disabled switch takes no mouse or key input, which is what lets the handler below use
    // autostart without a null check.
    toggle->setEnabled(autostart != nullptr);
    QObject::connect(toggle, &AccentSwitchStyle::clicked, toggle, [toggle, autostart](bool on) {
        autostart->setEnabled(on);
        // Whatever happened, the switch tells the entry's real state.
        toggle->setChecked(autostart->isEnabled());
    });
    return toggle;
}

namespace {

// A picker over `choices` showing the setting's value; a choice the user makes is stored.
template <typename T>
SettingsPicker* boundPicker(const Setting<T>& setting, Defaults& defaults, Kind kind,
                            const QList<Choice>& choices, QWidget* parent) {
    auto* picker = new SettingsPicker(parent);
    picker->setObjectName(setting.key());
    for (const Choice& choice : choices)
        picker->addItem(choice.title, choice.value);
    // A combo box selects its first item as soon as it is filled; passing -1 clears that when no
    // choice matches.
    picker->setCurrentIndex(
        choiceIndex(choices, QVariant::fromValue(setting.value(defaults)), kind));
    // The handler holds its own copy of the choices, so the row index still finds its value after
    // the caller's list is gone.
    QObject::connect(picker, &SettingsPicker::activated, picker,
                     [setting, &defaults, choices](int index) {
                         if (index >= 0 && index < choices.size())
                             setting.set(choices[index].value.value<T>(), defaults);
                     });
    return picker;
}

} // namespace

SettingsPicker* picker(const Setting<QString>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent) {
    return boundPicker(setting, defaults, Kind::text, choices, parent);
}

SettingsPicker* picker(const Setting<qint64>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent) {
    return boundPicker(setting, defaults, Kind::integer, choices, parent);
}

SettingsPicker* picker(const Setting<double>& setting, Defaults& defaults,
                       const QList<Choice>& choices, QWidget* parent) {
    return boundPicker(setting, defaults, Kind::number, choices, parent);
}

} // namespace SettingsBindings
