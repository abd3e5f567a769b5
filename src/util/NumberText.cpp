/*
 * Formats a double with std::to_chars and appends ".0" to bare integers: 3 becomes 3.0, while
 * 1e+21, inf and nan stay.
 */
#include "util/NumberText.h"

#include <charconv>

namespace NumberText {

QString shortest(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    if (!text.contains('.') && !text.contains('e') && !text.contains("inf") &&
        !text.contains("nan"))
        text += ".0";
    return text;
}

} // namespace NumberText
