#pragma once

#include <QColor>
#include <QList>

class Defaults;

// The recently used annotation colours, newest first, at most eight, kept in the settings
// file under "annotateRecentColors" as "#RRGGBB" texts. Main thread only.
namespace RecentColors {
// The stored colours in stored order; entries that are no six-digit hex colour are skipped.
QList<QColor> all(const Defaults& defaults);
// Moves the colour's hex text to the front (removing any earlier copy) and keeps eight.
// Colours differing only in alpha or beyond 8-bit precision are the same entry.
void add(const QColor& color, Defaults& defaults);
} // namespace RecentColors
