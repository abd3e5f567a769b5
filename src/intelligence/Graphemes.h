#pragma once

#include <QString>

// Lengths as people count characters: a letter with its accents, or an emoji made of several
// code points, is one character.
namespace Graphemes {
// The first `count` user-perceived characters of `text`.
QString prefix(const QString& text, int count);
} // namespace Graphemes
