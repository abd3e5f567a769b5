/*
 * Turns key presses into a short list of captions. handle() first drops what the mode hides, then
 * either adds a caption for a shortcut or special key, or extends the last typed one. Changes to
 * the list are announced through changed(). There is no timer here: the model only notes when the
 * captions are due to clear, and its owner has to call clear().
 */
#include "recording/session/KeystrokeModel.h"

#include "platform/hotkeys/KeyboardLayout.h"
#include "platform/hotkeys/Shortcut.h"

namespace {

// Ctrl, Alt and Super: keys held with them make shortcuts. Shift alone only types.
constexpr quint32 kCommandLike = Shortcut::command | Shortcut::option | Shortcut::control;

// Tests whether a key code is present, not its value, so key code 0 is named like the others.
QString keyName(const TypedKey& key, KeyboardLayout* layout) {
    return key.keyCode ? Shortcut::name(*key.keyCode, layout) : key.symbolName;
}

} // namespace

KeystrokeModel::KeystrokeModel(KeyboardLayout* layout, QObject* parent)
    : QObject(parent)
    , layout_(layout) {}

bool KeystrokeModel::isSpecial(quint32 keyCode) {
    switch (keyCode) {
    case 36:  // Return
    case 48:  // Tab
    case 51:  // Backspace
    case 53:  // Esc
    case 117: // Del
    case 123: // the arrows
    case 124:
    case 125:
    case 126:
        return true;
    default:
        return Shortcut::functionKeyCodes().contains(keyCode);
    }
}

QString KeystrokeModel::displayText(const QString& text) {
    QString shown = text;
    return shown.replace(QLatin1Char(' '), QChar(0x2423));
}

bool KeystrokeModel::handle(const TypedKey& key, KeystrokeMode mode, double now) {
    const bool commandLike = (key.modifiers & kCommandLike) != 0;
    const bool special = key.keyCode && isSpecial(*key.keyCode);
    const bool function = key.keyCode && Shortcut::functionKeyCodes().contains(*key.keyCode);
    // Return or an arrow without a modifier is dropped here too, although isSpecial() holds for
    // it; F5 passes.
    if (mode == KeystrokeMode::combos && !commandLike && !function)
        return false; // not shown, and the clear time stays

    if (commandLike || special) {
        Item item;
        item.text = Shortcut(key.keyCode.value_or(0), key.modifiers).modifierNames() +
                    keyName(key, layout_);
        item.isCombo = true;
        push(item);
    } else {
        const QString text = key.text.isEmpty() ? keyName(key, layout_).toLower() : key.text;
        // "h" and then "i" 0.5 s later give one caption, "hi"; after 1.2 s or more, or after a
        // shortcut, "i" starts its own. The length is tested before adding, so a caption of 39
        // characters still grows.
        const bool extend = !items_.isEmpty() && !items_.last().isCombo &&
                            now - lastPlainKeyTime_ < kTypingGap &&
                            items_.last().text.size() < kLongCaption;
        if (extend) {
            // The caption keeps its id, which tells a view that it grew and is not a new one.
            items_.last().text += text;
            Q_EMIT changed();
        } else {
            Item item;
            item.text = text;
            push(item);
        }
        lastPlainKeyTime_ = now;
    }
    clearTime_ = now + kClearAfter;
    return true;
}

void KeystrokeModel::push(const Item& item) {
    items_.append(item);
    while (items_.size() > kMaxItems)
        items_.removeFirst();
    Q_EMIT changed();
}

void KeystrokeModel::clear() {
    // The time goes even when the list is already empty; changed() is then not emitted.
    clearTime_.reset();
    if (items_.isEmpty())
        return;
    items_.clear();
    Q_EMIT changed();
}
