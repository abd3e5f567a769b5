#pragma once

#include "platform/input/TypedKeyReader.h"
#include "recording/core/RecordingOptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <limits>
#include <optional>

class KeyboardLayout;

// The captions of the keystroke overlay: at most three, oldest first. Typing builds one
// growing caption; shortcuts (a key with Ctrl, Alt or Super, or a special key such as Return,
// Esc, an arrow or F5) each get a caption of their own. Only what is shown is kept, and only
// until the captions clear. Keys are named in the layout it is handed.
class KeystrokeModel : public QObject {
    Q_OBJECT
public:
    struct Item {
        QUuid id = QUuid::createUuid();
        QString text;
        bool isCombo = false;
        bool operator==(const Item&) const = default;
    };

    static constexpr double kTypingGap = 1.2;  // seconds: a longer pause starts a new caption
    static constexpr int kLongCaption = 40;    // characters: a caption this long is not extended
    static constexpr double kClearAfter = 1.6; // seconds after the last shown key
    static constexpr int kMaxItems = 3;

    explicit KeystrokeModel(KeyboardLayout* layout, QObject* parent = nullptr);

    const QList<Item>& items() const { return items_; }

    // One key press at `now` (seconds on any steady clock) in `mode`; true when it is shown.
    // Shown keys move the time at which everything clears to now + 1.6 s.
    bool handle(const TypedKey& key, KeystrokeMode mode, double now);
    // When the captions clear; none while nothing is shown.
    std::optional<double> clearTime() const { return clearTime_; }
    // Empties the captions.
    void clear();

    // Return, Tab, Backspace, Esc, Del, the arrows and F1 to F20.
    static bool isSpecial(quint32 keyCode);
    // How a caption's text is drawn: every space as "␣".
    static QString displayText(const QString& text);

Q_SIGNALS:
    void changed();

private:
    void push(const Item& item);

    KeyboardLayout* layout_;
    QList<Item> items_;
    double lastPlainKeyTime_ = -std::numeric_limits<double>::infinity();
    std::optional<double> clearTime_;
};
