/*
 * Turns pointer styles into their raw strings and back; reading compares the text with toString of
 * each case in allCases, so both directions share one table.
 */
#include "studio/model/StudioCursorStyle.h"

#include "studio/model/StudioJson.h"

namespace StudioCursorStyles {

const std::array<StudioCursorStyle, 3>& allCases() {
    static const std::array<StudioCursorStyle, 3> all = {
        StudioCursorStyle::arrow, StudioCursorStyle::dot, StudioCursorStyle::hidden};
    return all;
}

} // namespace StudioCursorStyles

QString toString(StudioCursorStyle style) {
    // Indexed by the enumerator's value, so the order must match the enum.
    static const char* const names[] = {"arrow", "dot", "hidden"};
    return QString::fromLatin1(names[static_cast<int>(style)]);
}

std::optional<StudioCursorStyle> studioCursorStyleFromString(const QString& raw) {
    return StudioJson::caseNamed(StudioCursorStyles::allCases(), raw);
}
