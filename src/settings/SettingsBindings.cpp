#include "settings/SettingsBindings.h"

#include "core/Defaults.h"
#include "design/controls/AccentSwitchStyle.h"
#include "platform/session/Autostart.h"
#include "settings/SettingsForm.h"

namespace SettingsBindings {

QVariant storedValue(const QString& key, Kind kind, const QVariant& pageDefault) {
    Defaults& defaults = Defaults::shared();
    switch (kind) {
    case Kind::text:
        if (const auto v = defaults.optionalString(key))
            return *v;
        break;
    case Kind::integer:
        if (const auto v = defaults.optionalInteger(key))
            return *v;
        break;
    case Kind::number:
        if (const auto v = defaults.optionalDouble(key))
            return *v;
        break;
    }
    return pageDefault;
}

void store(const QString& key, Kind kind, const QVariant& value) {
    Defaults& defaults = Defaults::shared();
    switch (kind) {
    case Kind::text:
        defaults.setString(key, value.toString());
        break;
    case Kind::integer:
        defaults.setInteger(key, value.toLongLong());
        break;
    case Kind::number:
        defaults.setDouble(key, value.toDouble());
        break;
    }
}

int choiceIndex(const QList<Choice>& choices, const QVariant& stored, Kind kind) {
    for (int i = 0; i < choices.size(); ++i) {
        const QVariant& v = choices[i].value;
        const bool equal = kind == Kind::text      ? v.toString() == stored.toString()
                           : kind == Kind::integer ? v.toLongLong() == stored.toLongLong()
                                                   : v.toDouble() == stored.toDouble();
        if (equal && stored.isValid())
            return i;
    }
    return -1;
}

AccentSwitchStyle* toggle(const QString& label, const QString& key, bool pageDefault,
                          QWidget* parent) {
    const bool on = Defaults::shared().optionalBool(key).value_or(pageDefault);
    auto* toggle = new AccentSwitchStyle(label, on, parent);
    toggle->setObjectName(key);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks only: setting the switch from code stores nothing.
    QObject::connect(toggle, &AccentSwitchStyle::clicked, toggle,
                     [key](bool checked) { Defaults::shared().setBool(key, checked); });
    return toggle;
}

AccentSwitchStyle* launchAtLogin(const QString& label, Autostart* autostart, QWidget* parent) {
    auto* toggle = new AccentSwitchStyle(label, autostart && autostart->isEnabled(), parent);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle->setEnabled(autostart != nullptr);
    QObject::connect(toggle, &AccentSwitchStyle::clicked, toggle, [toggle, autostart](bool on) {
        autostart->setEnabled(on);
        // Whatever happened, the switch tells the entry's real state.
        toggle->setChecked(autostart->isEnabled());
    });
    return toggle;
}

SettingsPicker* picker(const QString& key, Kind kind, const QList<Choice>& choices,
                       const QVariant& pageDefault, QWidget* parent) {
    auto* picker = new SettingsPicker(parent);
    picker->setObjectName(key);
    for (const Choice& choice : choices)
        picker->addItem(choice.title, choice.value);
    picker->setCurrentIndex(choiceIndex(choices, storedValue(key, kind, pageDefault), kind));
    QObject::connect(picker, &SettingsPicker::activated, picker, [key, kind, choices](int index) {
        if (index >= 0 && index < choices.size())
            store(key, kind, choices[index].value);
    });
    return picker;
}

} // namespace SettingsBindings
