/*
 * Cuts text only between user-perceived characters, so the result may hold more UTF-16 units than
 * `count`.
 */
#include "intelligence/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

QString prefix(const QString& text, int count) {
    if (count <= 0)
        return {};
    if (text.size() <= count) // never more characters than UTF-16 units
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        end = finder.toNextBoundary();
        // No boundary left: the text has fewer characters than `count`.
        if (end < 0)
            return text;
    }
    return text.left(end);
}

} // namespace Graphemes
