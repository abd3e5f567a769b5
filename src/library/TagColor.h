#pragma once

#include <QColor>
#include <QString>
#include <array>

// The colour of a user tag: a fixed palette picked by a hash of the tag's exact text, so a
// tag has the same colour in the sidebar, on every chip and in every run.
namespace TagColor {

// Seven 24-bit RGB values.
const std::array<quint32, 7>& palette();
// h = (h × 31 + v) mod 10007 over the tag's Unicode scalar values; no folding, so letter
// case and composed or decomposed accents give different hashes.
quint32 hex(const QString& tag);
// The palette entry at hex(tag) mod 7, opaque.
QColor color(const QString& tag);

} // namespace TagColor
