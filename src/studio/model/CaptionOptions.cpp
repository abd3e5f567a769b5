/*
 * Lists the caption enums' cases and maps them to and from raw names. toString() looks a name up
 * by the enumerator's value, while the FromString functions search by name through
 * StudioJson::caseNamed over the lists here. Reordering an enum means reordering its name table
 * too.
 */
#include "studio/model/CaptionOptions.h"

#include "studio/model/StudioJson.h"

namespace CaptionOptions {

const std::array<CaptionStyle, 3>& styles() {
    // A function-local static is initialised once even when threads race to the first call, and
    // the reference stays valid afterwards.
    static const std::array<CaptionStyle, 3> all = {CaptionStyle::box, CaptionStyle::outline,
                                                    CaptionStyle::minimal};
    return all;
}

const std::array<CaptionSize, 3>& sizes() {
    static const std::array<CaptionSize, 3> all = {CaptionSize::small, CaptionSize::medium,
                                                   CaptionSize::large};
    return all;
}

const std::array<CaptionPosition, 2>& positions() {
    static const std::array<CaptionPosition, 2> all = {CaptionPosition::bottom,
                                                       CaptionPosition::top};
    return all;
}

} // namespace CaptionOptions

QString toString(CaptionStyle style) {
    static const char* const names[] = {"box", "outline", "minimal"};
    // The enumerator's value is the index, so CaptionStyle::outline, value 1, gives "outline"; a
    // value cast from outside the enum would read past the table.
    return QString::fromLatin1(names[static_cast<int>(style)]);
}

QString toString(CaptionSize size) {
    static const char* const names[] = {"small", "medium", "large"};
    return QString::fromLatin1(names[static_cast<int>(size)]);
}

QString toString(CaptionPosition position) {
    static const char* const names[] = {"bottom", "top"};
    return QString::fromLatin1(names[static_cast<int>(position)]);
}

std::optional<CaptionStyle> captionStyleFromString(const QString& raw) {
    return StudioJson::caseNamed(CaptionOptions::styles(), raw);
}

std::optional<CaptionSize> captionSizeFromString(const QString& raw) {
    return StudioJson::caseNamed(CaptionOptions::sizes(), raw);
}

std::optional<CaptionPosition> captionPositionFromString(const QString& raw) {
    return StudioJson::caseNamed(CaptionOptions::positions(), raw);
}
