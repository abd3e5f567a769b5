/*
 * Both functions work on one stored list of hex texts, read afresh on each call, so this code
 * keeps no copy of its own.
 */
#include "annotate/document/RecentColors.h"

#include "core/settings/AnnotatePrefs.h"
#include "util/ColorHelpers.h"

namespace RecentColors {
namespace {

constexpr qsizetype maxCount = 8;

} // namespace

QList<QColor> all(const Defaults& defaults) {
    QList<QColor> colors;
    for (const QString& text : AnnotatePrefs::recentColors.value(defaults))
        if (const auto color = ColorHelpers::fromHex(text))
            colors.append(*color);
    return colors;
}

void add(const QColor& color, Defaults& defaults) {
    const QString hex = ColorHelpers::hexString(color);
    QStringList list = AnnotatePrefs::recentColors.value(defaults);
    // Removing before prepending stops duplicates: re-adding the third of eight leaves eight, so
    // nothing is cut.
    list.removeAll(hex);
    list.prepend(hex);
    AnnotatePrefs::recentColors.set(list.mid(0, maxCount), defaults);
}

} // namespace RecentColors
