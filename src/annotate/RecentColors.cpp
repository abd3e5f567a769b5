/*
 * Keeps recent colours in Defaults as hex strings, newest first; strings that do not parse are
 * skipped on reading.
 */
#include "annotate/RecentColors.h"

#include "core/Defaults.h"
#include "util/ColorHelpers.h"

namespace RecentColors {
namespace {

const QString key = QStringLiteral("annotateRecentColors");
constexpr qsizetype maxCount = 8;

} // namespace

QList<QColor> all() {
    QList<QColor> colors;
    for (const QString& text : Defaults::shared().stringList(key).value_or(QStringList()))
        if (const auto color = ColorHelpers::fromHex(text))
            colors.append(*color);
    return colors;
}

void add(const QColor& color) {
    const QString hex = ColorHelpers::hexString(color);
    QStringList list = Defaults::shared().stringList(key).value_or(QStringList());
    // A colour used again moves to the front: adding B to A, B, C gives B, A, C.
    list.removeAll(hex);
    list.prepend(hex);
    Defaults::shared().setStringList(key, list.mid(0, maxCount));
}

} // namespace RecentColors
