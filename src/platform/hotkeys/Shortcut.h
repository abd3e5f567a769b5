#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <Qt>
#include <optional>

class KeyboardLayout;

// One keyboard shortcut as it is stored and registered: a key code naming a key position
// of the ANSI keyboard (18 is the 1 key, 36 Return), independent of the layout, and a
// modifier mask. On Linux command is Ctrl, option is Alt and control is Super.
struct Shortcut {
    static constexpr quint32 command = 256;
    static constexpr quint32 shift = 512;
    static constexpr quint32 option = 2048;
    static constexpr quint32 control = 4096;

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    Shortcut() = default;
    Shortcut(quint32 keyCode, quint32 modifiers)
        : keyCode(keyCode)
        , modifiers(modifiers) {}
    // A key code from a key event (0 to 65535) and the event's Qt modifiers.
    Shortcut(int keyCode, Qt::KeyboardModifiers flags)
        : keyCode(static_cast<quint32>(keyCode))
        , modifiers(carbonFlags(flags)) {}

    friend bool operator==(const Shortcut&, const Shortcut&) = default;

    // Qt modifiers to the stored mask: Ctrl 256, Shift 512, Alt 2048, Meta (Super) 4096;
    // keypad and group-switch flags are dropped.
    static quint32 carbonFlags(Qt::KeyboardModifiers flags);
    // The stored mask back as Qt modifiers (menus build their key sequences from it).
    Qt::KeyboardModifiers qtModifiers() const;

    // The 20 function keys F1 to F20 (105, the F13 position, is Print on Linux). A key
    // alone, without Ctrl, Alt or Super, is only a shortcut when it is one of these.
    static const QSet<quint32>& functionKeyCodes();

    // The set modifiers in Qt's portable order and wording, each followed by "+":
    // "Meta+Ctrl+Alt+Shift+" (Meta is the Super key); "" when none is set.
    QString modifierNames() const;
    // The name of a key: fixed names for keys that type no character ("Return", "Esc",
    // "Left", "F1"), otherwise what the key types in the given layout, upper-cased;
    // "?" when the layout cannot name it or there is no layout.
    static QString name(quint32 keyCode, KeyboardLayout* layout);
    // What the user sees: modifierNames() followed by the key's name ("Ctrl+Alt+Shift+4").
    QString displayName(KeyboardLayout* layout) const;
    // The key of a menu item for this shortcut's key: " ", "\r" or "\t" for Space, Return
    // and Tab; otherwise the key's name lower-cased when it is one character; else none.
    std::optional<QString> menuKeyEquivalent(KeyboardLayout* layout) const;

    // {"keyCode": n, "modifiers": n}
    QJsonObject toJson() const;
    // Both members must be whole numbers in the unsigned 32-bit range.
    static std::optional<Shortcut> fromJson(const QJsonValue& value);
};

size_t qHash(const Shortcut& shortcut, size_t seed = 0) noexcept;
