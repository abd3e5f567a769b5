/*
 * Converts shortcuts between the stored key code and mask and the forms used by Qt, menus and JSON
 * settings. Names are built from modifierNames and name, which tries a fixed table before it asks
 * the layout, so the keys in that table can be named without one. Reading JSON goes through
 * unsigned32, which refuses a number that would not fit the fields exactly.
 */
#include "platform/hotkeys/Shortcut.h"

#include "platform/hotkeys/KeyboardLayout.h"

#include <QHash>
#include <QHashFunctions>
#include <cmath>

namespace {
// Keys whose printed character is not what the key shows, named as Qt's portable key
// sequences name them.
const QHash<quint32, QString>& specialNames() {
    static const QHash<quint32, QString> names = [] {
        QHash<quint32, QString> n = {
            {36, "Return"}, {48, "Tab"},   {49, "Space"},  {51, "Backspace"}, {53, "Esc"},
            {117, "Del"},   {123, "Left"}, {124, "Right"}, {126, "Up"},       {125, "Down"},
            {115, "Home"},  {119, "End"},  {116, "PgUp"},  {121, "PgDown"},   {114, "Ins"},
        };
        // The order carries meaning: index i becomes F(i+1), so 122 is F1, 120 is F2 and 90 is
        // F20.
        const quint32 functionKeys[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                          103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
        // The loop first names 105 F13 and the insert after it overwrites that, so the two must
        // keep this order.
        for (int i = 0; i < 20; ++i)
            n.insert(functionKeys[i], QStringLiteral("F%1").arg(i + 1));
        // The F13 position is the Print Screen key of a PC keyboard.
        n.insert(105, "Print");
        return n;
    }();
    return names;
}

// Looked up before the key names, because "Space", "Return" and "Tab" are longer than one
// character and would give no menu key.
const QHash<quint32, QString>& menuSpecialKeys() {
    static const QHash<quint32, QString> keys = {
        {49, " "}, {36, QString(QChar(0x0D))}, {48, QString(QChar(0x09))}};
    return keys;
}

std::optional<quint32> unsigned32(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range is checked before the cast, since converting a double outside it is undefined. A
    // fraction such as 1.5 fails the floor comparison.
    if (d < 0 || d > 4294967295.0 || std::floor(d) != d)
        return std::nullopt;
    return static_cast<quint32>(d);
}
} // namespace

// Each modifier sets its own bit, so Ctrl and Alt together give 256 + 2048 = 2304.
quint32 Shortcut::carbonFlags(Qt::KeyboardModifiers flags) {
    quint32 mask = 0;
    if (flags & Qt::ControlModifier)
        mask |= command;
    if (flags & Qt::AltModifier)
        mask |= option;
    if (flags & Qt::MetaModifier)
        mask |= control;
    if (flags & Qt::ShiftModifier)
        mask |= shift;
    return mask;
}

// The inverse of carbonFlags for the four known bits; other bits in a stored mask are ignored.
Qt::KeyboardModifiers Shortcut::qtModifiers() const {
    Qt::KeyboardModifiers flags;
    if (modifiers & command)
        flags |= Qt::ControlModifier;
    if (modifiers & option)
        flags |= Qt::AltModifier;
    if (modifiers & control)
        flags |= Qt::MetaModifier;
    if (modifiers & shift)
        flags |= Qt::ShiftModifier;
    return flags;
}

const QSet<quint32>& Shortcut::functionKeyCodes() {
    // The same codes as the function key list in specialNames. The lists are separate, so a change
    // to one needs the same change in the other.
    static const QSet<quint32> codes = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                        103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return codes;
}

// The order of the tests fixes the order of the text: a mask of 4352 (4096 + 256) gives
// "Meta+Ctrl+".
QString Shortcut::modifierNames() const {
    QString s;
    if (modifiers & control)
        s += "Meta+";
    if (modifiers & command)
        s += "Ctrl+";
    if (modifiers & option)
        s += "Alt+";
    if (modifiers & shift)
        s += "Shift+";
    return s;
}

QString Shortcut::name(quint32 keyCode, KeyboardLayout* layout) {
    const auto special = specialNames().constFind(keyCode);
    if (special != specialNames().constEnd())
        return *special;
    // No key event carries a larger code; an edited setting may.
    if (keyCode > 65535)
        return "?";
    if (!layout)
        return "?";
    const QString text = layout->keyText(keyCode);
    return text.isEmpty() ? QStringLiteral("?") : text.toUpper();
}

// Key code 36 with mask 2304 reads "Ctrl+Alt+Return".
QString Shortcut::displayName(KeyboardLayout* layout) const {
    return modifierNames() + name(keyCode, layout);
}

std::optional<QString> Shortcut::menuKeyEquivalent(KeyboardLayout* layout) const {
    const auto special = menuSpecialKeys().constFind(keyCode);
    if (special != menuSpecialKeys().constEnd())
        return *special;
    const QString keyName = name(keyCode, layout);
    // Longer names such as "Left" or "F1" give no menu key, nor does "?", which name returns for a
    // key it cannot name.
    if (keyName.size() == 1 && keyName != "?")
        return keyName.toLower();
    return std::nullopt;
}

QJsonObject Shortcut::toJson() const {
    // A double holds each unsigned 32-bit value exactly, so nothing is lost on the way through
    // JSON.
    return QJsonObject{{"keyCode", static_cast<double>(keyCode)},
                       {"modifiers", static_cast<double>(modifiers)}};
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing member reads as undefined, which is not a number, so unsigned32 refuses it too.
    const std::optional<quint32> keyCode = unsigned32(object.value("keyCode"));
    const std::optional<quint32> modifiers = unsigned32(object.value("modifiers"));
    if (!keyCode || !modifiers)
        return std::nullopt;
    // Two unsigned values pick the constructor that stores the mask as it is, without carbonFlags.
    return Shortcut(*keyCode, *modifiers);
}

// Hashes the same two fields that equality compares, so equal shortcuts get equal hashes.
size_t qHash(const Shortcut& shortcut, size_t seed) noexcept {
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers);
}
