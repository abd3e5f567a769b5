#pragma once

#include "core/Defaults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

// One user default: the key it is stored under, its type and its default, declared once in
// its area's header (core/settings/*Prefs.h). Nothing else names a key.
//
// Reading gives the stored value when it reads as T, else the registered one, else the
// declared default; `stored` tells "absent" apart. T is bool, qint64, double, QString,
// QStringList (kept as JSON text) or QByteArray. Every call takes the Defaults it works on.
template <typename T> class Setting {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint64> ||
                      std::is_same_v<T, double> || std::is_same_v<T, QString> ||
                      std::is_same_v<T, QStringList> || std::is_same_v<T, QByteArray>,
                  "a setting holds one of the types Defaults stores");

public:
    Setting(const char* key, T fallback = T())
        : key_(QString::fromLatin1(key))
        , fallback_(std::move(fallback)) {}

    const QString& key() const { return key_; }
    const T& fallback() const { return fallback_; }

    // The stored or registered value as T; none when absent or unreadable as T.
    std::optional<T> stored(const Defaults& defaults) const {
        if constexpr (std::is_same_v<T, bool>)
            return defaults.optionalBool(key_);
        else if constexpr (std::is_same_v<T, qint64>)
            return defaults.optionalInteger(key_);
        else if constexpr (std::is_same_v<T, double>)
            return defaults.optionalDouble(key_);
        else if constexpr (std::is_same_v<T, QString>)
            return defaults.optionalString(key_);
        else if constexpr (std::is_same_v<T, QStringList>)
            return defaults.stringList(key_);
        else
            return defaults.data(key_);
    }

    T value(const Defaults& defaults) const { return stored(defaults).value_or(fallback_); }

    // Whether the user's file holds the key (a registered default does not count).
    bool isStored(const Defaults& defaults) const { return defaults.contains(key_); }

    void set(const T& value, Defaults& defaults) const {
        if constexpr (std::is_same_v<T, bool>)
            defaults.setBool(key_, value);
        else if constexpr (std::is_same_v<T, qint64>)
            defaults.setInteger(key_, value);
        else if constexpr (std::is_same_v<T, double>)
            defaults.setDouble(key_, value);
        else if constexpr (std::is_same_v<T, QString>)
            defaults.setString(key_, value);
        else if constexpr (std::is_same_v<T, QStringList>)
            defaults.setStringList(key_, value);
        else
            defaults.setData(key_, value);
    }

    // Removes the stored value: reads give the registered or declared default again.
    void reset(Defaults& defaults) const { defaults.remove(key_); }

    // The entry that registers the declared default.
    std::pair<QString, QVariant> registration() const { return {key_, QVariant(fallback_)}; }

private:
    QString key_;
    T fallback_;
};

namespace SettingRegistry {
// Registers the declared default of each entry; registering never writes the file.
inline void registerAll(std::initializer_list<std::pair<QString, QVariant>> entries,
                        Defaults& defaults) {
    QVariantMap values;
    for (const auto& [key, value] : entries)
        values.insert(key, value);
    defaults.registerDefaults(values);
}
} // namespace SettingRegistry
