#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The stitching self-check mode ("--stitch-test <folder>"): cuts a synthetic 700 × 5000
// page into the frames of a window with a title bar, a bottom bar and a scroll thumb,
// scrolled to a fixed list of offsets, stitches them once vertically and once as a
// horizontally scrolling page, writes "stitched-vertical.png" and "stitched-horizontal.png"
// and compares each, row by row, with the page as it should come out. Two lines per run.
// Exit status 1 when a comparison finds a mismatched row, the stitcher fails ("init
// failed", "no image") or a file cannot be written (an "error: " line after the run's two
// lines).
namespace StitchSelfTest {

// One stitching run.
struct Run {
    QString label;
    bool horizontal = false;
    int thumbX = 0;       // the scroll thumb's left column in the upright frame
    int firstColumn = 0;  // the compared columns [firstColumn, endColumn): the
    int endColumn = 0;    // thumb's 40 columns are left out
    QList<int> offsets;   // the page row at the top of each frame's content area
    int frameWidth = 700; // frames narrower than the page show its left part only
};

// The vertical and the horizontal run over the 17 offsets 0, 120, 333, 600, 601, 900,
// 1700, 1150, 1500, 1840, 2300, 2700, 3110, 3520, 3930, 4220, 4220.
QList<Run> standardRuns();

// The 700 × 5000 content page: text lines, coloured bars and gaps on white.
QImage makeContent();
// The 700 × 5120 page a stitch should give: title bar, the whole content, bottom bar.
QImage expectedPage(const QImage& content);
// The frameWidth × 900 frame of a window scrolled to `offset` (700 × 900 for the standard
// runs), turned a quarter turn counter-clockwise in a horizontal run.
QImage frame(const QImage& content, int offset, const Run& run);

// Rows of `stitched` whose pixels in columns [firstColumn, endColumn) differ from the
// same row of `expected`, plus the rows one image has beyond the other. Images of
// different widths differ in every row (the taller one's height).
qint64 mismatchedRows(const QImage& stitched, const QImage& expected, int firstColumn,
                      int endColumn);

// Does the runs, writing their images into `folder`; prints two lines per run. The exit
// status: 0 when every run matched and was written.
int check(const QString& folder, const QList<Run>& runs);

std::optional<int> runIfRequested(const QStringList& args);

} // namespace StitchSelfTest
