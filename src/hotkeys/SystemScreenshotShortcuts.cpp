/*
 * Describes the screenshot keys that desktops customarily use and turns the desktop's textual
 * accelerators into our shortcuts. Accelerator strings come from the platform layer, pass through
 * the parser one by one, and those that cannot be expressed as a shortcut drop out. The classic
 * keys are a fixed table from which the display phrases are built, and the keyboard settings calls
 * go straight to the platform layer.
 */
#include "hotkeys/SystemScreenshotShortcuts.h"

#include "platform/hotkeys/DesktopScreenshotKeys.h"
#include "platform/hotkeys/KeyCodeTable.h"

namespace {
constexpr quint32 kPrintKeyCode = 105;

// Names are matched without regard to case. The bits do not follow the names: Ctrl is
// Shortcut::command, Alt is Shortcut::option, and Shortcut::control stands for Super.
std::optional<quint32> modifierBit(const QString& name) {
    const QString n = name.toLower();
    if (n == "control" || n == "ctrl" || n == "ctl" || n == "primary")
        return Shortcut::command;
    if (n == "shift" || n == "shft")
        return Shortcut::shift;
    if (n == "alt" || n == "mod1")
        return Shortcut::option;
    if (n == "super" || n == "mod4")
        return Shortcut::control;
    return std::nullopt;
}
} // namespace

namespace SystemScreenshotShortcuts {

const QList<ClassicAssignment>& classicAssignments() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const QList<ClassicAssignment> assignments = {
        {AppAction::captureFullscreen, Shortcut(kPrintKeyCode, 0), "Fullscreen"},
        {AppAction::captureArea, Shortcut(kPrintKeyCode, Shortcut::shift), "Area"},
        {AppAction::allInOne, Shortcut(kPrintKeyCode, Shortcut::option), "All-In-One"},
    };
    return assignments;
}

QStringList classicNames() {
    QStringList names;
    // Print has a fixed name, so no layout is needed to name these.
    for (const auto& classic : classicAssignments())
        names << classic.shortcut.displayName(nullptr);
    return names;
}

QString classicList() {
    return phrase(classicNames());
}

QString phrase(const QStringList& names) {
    // value(0) gives an empty string for an empty list, where last() below requires at least one
    // name.
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(", ") + " and " + names.last();
}

std::optional<Shortcut> parseAccelerator(const QString& accelerator) {
    QString rest = accelerator.trimmed();
    quint32 modifiers = 0;
    // Takes one leading <...> group per pass. "<Primary><Alt>4" has its first '>' at 8, so
    // "Primary" sets command and "<Alt>4" is left; the next pass sets option and leaves "4" as the
    // key name.
    while (rest.startsWith('<')) {
        const qsizetype close = rest.indexOf('>');
        if (close < 0)
            return std::nullopt;
        const std::optional<quint32> bit = modifierBit(rest.mid(1, close - 1));
        if (!bit)
            return std::nullopt; // Hyper, Meta, Release: nothing we can register
        modifiers |= *bit;
        rest = rest.mid(close + 1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    const std::optional<quint32> keysym = KeyCodeTable::keysymFromName(rest);
    // The key must pass two lookups, name to keysym and keysym to key code; failing either gives
    // no shortcut.
    const std::optional<quint32> keyCode =
        keysym ? KeyCodeTable::virtualKeyCode(*keysym) : std::nullopt;
    if (!keyCode)
        return std::nullopt;
    return Shortcut(*keyCode, modifiers);
}

QList<Shortcut> activeShortcuts() {
    QList<Shortcut> out;
    // Skips what cannot be parsed, so the result may be shorter than the desktop's list.
    for (const QString& accelerator : DesktopScreenshotKeys::accelerators())
        if (const std::optional<Shortcut> shortcut = parseAccelerator(accelerator))
            out << *shortcut;
    return out;
}

bool hasKeyboardSettings() {
    return DesktopScreenshotKeys::hasKeyboardSettings();
}

void openKeyboardSettings() {
    DesktopScreenshotKeys::openKeyboardSettings();
}

} // namespace SystemScreenshotShortcuts
