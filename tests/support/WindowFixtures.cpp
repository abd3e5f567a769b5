/*
 * Loads the stored window captures with their expected lines and scores recognised text against
 * them. Both sides pass through the same word splitting, so case, punctuation and words under
 * three characters do not affect a score. The tesseract command line reads the same PNG file,
 * which gives a text that tally() can score too.
 */
#include "support/WindowFixtures.h"

#include "support/ScreenFixtures.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <algorithm>

namespace WindowFixtures {

namespace {

QStringList countedWords(const QString& text) {
    QStringList words;
    for (const QString& w : ScreenFixtures::wordsOf(text))
        if (w.size() >= 3)
            words << w;
    return words;
}

} // namespace

QList<Window> all() {
    const QDir folder(TestPaths::sourceDir() + "/fixtures/windows");
    QList<Window> windows;
    for (const QString& png : folder.entryList({"*.png"}, QDir::Files, QDir::Name)) {
        Window window;
        window.name = png.chopped(4);
        window.path = folder.filePath(png);
        window.image = QImage(window.path);
        // A picture without a text file is still listed, with no lines.
        QFile text(folder.filePath(window.name + ".txt"));
        if (text.open(QIODevice::ReadOnly))
            window.lines = QString::fromUtf8(text.readAll()).split('\n', Qt::SkipEmptyParts);
        windows << window;
    }
    return windows;
}

Tally tally(const Window& window, const QString& recognised) {
    Tally result;
    QHash<QString, int> shown, read;
    for (const QString& line : window.lines)
        for (const QString& w : countedWords(line))
            ++shown[w];
    for (const QString& w : countedWords(recognised))
        ++read[w];
    // A word shown twice and read three times adds 2 to words and 2 to found, and is listed as
    // repeated; read once, it adds 1 to found.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        result.words += it.value();
        result.found += std::min(it.value(), read.value(it.key()));
        if (read.value(it.key()) > it.value())
            result.repeated << it.key();
    }
    // QHash has no fixed order, so sorting makes the list comparable between runs.
    result.repeated.sort();
    QList<QSet<QString>> readLines;
    for (const QString& line : recognised.split('\n')) {
        const QStringList words = countedWords(line);
        readLines << QSet<QString>(words.begin(), words.end());
    }
    // Sets ignore order and repeats within a line. A line with no counted word is skipped, because
    // an empty set is contained in any other and would match.
    for (const QString& line : window.lines) {
        const QStringList words = countedWords(line);
        const QSet<QString> wanted(words.begin(), words.end());
        if (!wanted.isEmpty() &&
            std::any_of(readLines.begin(), readLines.end(),
                        [&](const QSet<QString>& r) { return r.contains(wanted); }))
            ++result.wholeLines;
    }
    return result;
}

std::optional<QString> commandLineText(const Window& window, int psm) {
    QProcess tesseract;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMP_THREAD_LIMIT", "1");
    tesseract.setProcessEnvironment(env);
    tesseract.start("tesseract", {window.path, "stdout", "--psm", QString::number(psm)});
    // A program that cannot start also ends here, since the wait then returns false.
    if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

} // namespace WindowFixtures
