#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Screens for the recognition recall test and bench, painted at run time: full 1920 × 1080
// and 3840 × 2160 desktops with several windows of small interface text (light and dark
// themes, coloured backgrounds, a terminal, a table, a dialog), a small window alone, and a
// caption on a photo-like picture. Each knows the words painted on it and at which size.
namespace ScreenFixtures {

struct Word {
    QString text;  // lower case, letters and digits only
    int pixelSize; // the font's pixel size it was painted at
};

struct Screen {
    QString name;
    QImage image;
    QList<Word> words; // every word of three or more characters painted on it
};

QList<Screen> all();

// The words of `text` as recall counts them: runs of letters and digits, lower case.
QStringList wordsOf(const QString& text);

// Of `screen`'s words, those found among the words of `recognised` (repeats counted once).
QList<Word> found(const Screen& screen, const QString& recognised);

} // namespace ScreenFixtures
