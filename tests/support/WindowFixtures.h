#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Captures of real X11 windows (xterm at small and large sizes, a dark terminal, xedit with its
// scroll bar, a Qt dialog and a table) kept in tests/fixtures/windows with the lines of text
// each shows (<name>.txt beside <name>.png; capture.sh there makes them again).
namespace WindowFixtures {

struct Window {
    QString name;
    QString path; // the PNG file
    QImage image;
    QStringList lines; // the lines of text the window shows
};

QList<Window> all();

// How a recognised text stands against a window's lines, counting words of three or more
// letters and digits (lower case).
struct Tally {
    int words = 0;        // on the window, repeats counted
    int found = 0;        // of those, in the text (a word shown twice must be read twice)
    int wholeLines = 0;   // lines whose words all lie in one recognised line
    QStringList repeated; // words read more often than the window shows them
};
Tally tally(const Window& window, const QString& recognised);

// The `tesseract` command line's text of the window's PNG with page segmentation mode `psm`,
// one OpenMP thread; none when it cannot run.
std::optional<QString> commandLineText(const Window& window, int psm);

} // namespace WindowFixtures
