#pragma once

#include <QString>
#include <array>
#include <optional>

// The one vocabulary of user actions: hot keys, menu items and vistrel:// URLs all name
// an AppAction, and AppDelegate::perform turns it into work.
enum class AppAction {
    allInOne,
    captureArea,
    capturePreviousArea,
    captureFullscreen,
    captureWindow,
    scrollingCapture,
    selfTimer,
    captureText,
    captureTranslate,
    recordScreen,
    recordGIF,
    pauseRecording,
    pickColor,
    measure,
    intervalCapture,
    toggleDesktopIcons,
    restoreOverlay,
    openAnnotate,
    openHistory,
};

namespace AppActions {
// All 19 actions in table order.
const std::array<AppAction, 19>& allCases();

QString rawValue(AppAction a);
// Exactly one of the 19 raw values (case-sensitive), else none.
std::optional<AppAction> fromRawValue(const QString& raw);
QString title(AppAction a);
QString symbol(AppAction a);
// The raw value with every capital replaced by "-" and its lower case ("record-g-i-f").
QString urlCommand(AppAction a);
std::optional<AppAction> fromUrlCommand(const QString& command);

// A URL command beside the actions' own: lets every locked pin take the mouse again, for
// sessions without a tray whose menu would offer it.
inline const QString unlockPinsUrlCommand = QStringLiteral("unlock-pins");

// The factory hot key: always the modifier mask 2816 (command + shift + option) with a key
// code of the ANSI keyboard; none for actions without one.
constexpr int defaultModifiers = 2816;
std::optional<int> defaultKeyCode(AppAction a);
} // namespace AppActions

inline QString toString(AppAction a) {
    return AppActions::rawValue(a);
}
