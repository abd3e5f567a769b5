/*
 * Converts all-in-one actions to and from text and builds the outcomes of a selection. One table
 * serves both lookups, so an action's text converts back to the same action. Each builder starts
 * from a default result, which is cancelled, and sets just the fields its kind uses.
 */
#include "capture/core/SelectionResult.h"

#include <array>

namespace {
// An action added to the enum needs a row here and a larger array size; without a row, toString
// returns a null string for it.
constexpr std::array<std::pair<AllInOneAction, const char*>, 5> actionNames{{
    {AllInOneAction::screenshot, "screenshot"},
    {AllInOneAction::scrolling, "scrolling"},
    {AllInOneAction::record, "record"},
    {AllInOneAction::gif, "gif"},
    {AllInOneAction::text, "text"},
}};
} // namespace

QString toString(AllInOneAction action) {
    for (const auto& [value, name] : actionNames)
        if (value == action)
            return QString::fromLatin1(name);
    return {};
}

std::optional<AllInOneAction> allInOneActionFromString(const QString& text) {
    for (const auto& [value, name] : actionNames)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

SelectionResult SelectionResult::area(const QRect& rect, QScreen* screen) {
    SelectionResult result;
    result.kind = Kind::area;
    result.rect = rect;
    result.screen = screen;
    return result;
}

// The rect and screen stay null here, so callers must check the kind before reading them.
SelectionResult SelectionResult::picked(const WindowInfo& window) {
    SelectionResult result;
    result.kind = Kind::window;
    result.window = window;
    return result;
}

SelectionResult SelectionResult::allInOneAction(AllInOneAction action, const QRect& rect,
                                                QScreen* screen) {
    SelectionResult result;
    result.kind = Kind::allInOne;
    result.action = action;
    result.rect = rect;
    result.screen = screen;
    return result;
}
