#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The folding that search compares texts in: compatibility decomposition (NFKD, which also
// turns full-width forms into their normal width), combining marks dropped (accents), then
// case folding. Query and haystack are folded alike.
namespace TextFolding {

QString fold(QStringView text);

// A folded text that remembers, for each of its UTF-16 units, where in the original text
// the character it came from starts; origin has one more entry, the original's length.
struct Mapped {
    QString text;
    QList<qsizetype> origin;
};
Mapped foldMapped(QStringView text);

// The folded query split at white space, empty words dropped.
QStringList words(QStringView query);

} // namespace TextFolding
