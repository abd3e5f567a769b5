/*
 * Checks the stitching self-test, which cuts a known page into overlapping frames, joins them
 * again and counts the rows that differ. Two tests start the whole mode as a child process and
 * look at its lines and files. The others call its parts in this process, where a run's offsets or
 * frame width can be changed so that the result must not match. Further tests pin down how rows
 * are counted and where the scroll thumb and bars lie in a frame.
 */
#include "selftest/StitchSelfTest.h"
#include "support/ModeRun.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs `runs` in this process and collects what they print.
struct Checked {
    // No run has happened yet; check replaces this with the status it gets, 0 or 1 in these tests.
    int status = -1;
    QStringList lines;
};

// Works in this process because the command line takes just a folder, while these tests need to
// pass runs of their own.
Checked check(const QString& folder, const QList<StitchSelfTest::Run>& runs) {
    testing::internal::CaptureStdout();
    Checked out;
    out.status = StitchSelfTest::check(folder, runs);
    out.lines = QString::fromStdString(testing::internal::GetCapturedStdout())
                    .split('\n', Qt::SkipEmptyParts);
    return out;
}

} // namespace

TEST(StitchSelfTest, StitchesBothRunsExactly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("out/stitch");
    const ModeRun run = ModeRun::of({"--stitch-test", folder});
    EXPECT_EQ(run.status, 0) << run.lines.join('\n').toStdString();
    // The steps add up to 4220, the last scroll offset; NO-OVERLAP and "same" add nothing. With a
    // frame height of 900 the page comes to 4220 + 900 = 5120 rows, the expected height.
    const QString steps = QStringLiteral(": steps +120 +213 +267 +1 +299 NO-OVERLAP +250 +350 "
                                         "+340 +460 +400 +410 +410 +410 +290 same");
    EXPECT_EQ(run.lines,
              QStringList({"vertical" + steps,
                           "vertical: stitched 700x5120, expected 700x5120, mismatched rows 0",
                           "horizontal" + steps,
                           "horizontal: stitched 700x5120, expected 700x5120, mismatched rows 0"}));
    // The reader gives the size without the test having to decode these large pictures. The
    // horizontal page is stored lying on its side, so its width and height are swapped, although
    // its printed line uses the upright size.
    EXPECT_EQ(QImageReader(QDir(folder).filePath("stitched-vertical.png")).size(),
              QSize(700, 5120));
    EXPECT_EQ(QImageReader(QDir(folder).filePath("stitched-horizontal.png")).size(),
              QSize(5120, 700));
}

TEST(StitchSelfTest, AFolderThatCannotBeWrittenFailsAfterEachRunsLines) {
    QTemporaryDir dir;
    // A plain file stands where a parent folder is needed, so "file/out" cannot be created
    // whatever rights the user has.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ModeRun run = ModeRun::of({"--stitch-test", dir.filePath("file/out")});
    EXPECT_EQ(run.status, 1);
    // Each run prints its steps, its comparison and then its error, so the errors are at index 2
    // and index 5. The second run still happens after the first one failed to save.
    ASSERT_EQ(run.lines.size(), 6) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines[1].endsWith("mismatched rows 0"));
    EXPECT_TRUE(run.lines[2].startsWith("error: ")) << run.lines[2].toStdString();
    EXPECT_TRUE(run.lines[5].startsWith("error: ")) << run.lines[5].toStdString();
}

TEST(StitchSelfTest, DeclinesWithoutItsFolder) {
    EXPECT_FALSE(StitchSelfTest::runIfRequested({"vistrel", "--stitch-test"}));
    EXPECT_FALSE(StitchSelfTest::runIfRequested({"vistrel"}));
}

TEST(StitchSelfTest, AShortPageIsNeverReadAsAMatch) {
    QTemporaryDir dir;
    StitchSelfTest::Run run = StitchSelfTest::standardRuns().first();
    // Three frames give two steps, 120 and 333 - 120 = 213. The stitched height is then 900 + 333
    // = 1233 rows, far short of the whole page.
    run.offsets = {0, 120, 333};
    const Checked out = check(dir.path(), {run});
    EXPECT_EQ(out.status, 1);
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines[0], "vertical: steps +120 +213");
    // 1233 rows stitched of 5120: at least the 3887 missing ones count.
    const QString prefix = "vertical: stitched 700x1233, expected 700x5120, mismatched rows ";
    ASSERT_TRUE(out.lines[1].startsWith(prefix)) << out.lines[1].toStdString();
    EXPECT_GE(out.lines[1].mid(prefix.size()).toLongLong(), 5120 - 1233);
}

TEST(StitchSelfTest, ANarrowerPageIsNeverReadAsAMatch) {
    QTemporaryDir dir;
    StitchSelfTest::Run run = StitchSelfTest::standardRuns().first();
    // The expected page keeps its width of 700, so no row can be compared and all 5120 count as
    // mismatched, even though the height is right.
    run.frameWidth = 650; // frames cut narrower than the page
    const Checked out = check(dir.path(), {run});
    EXPECT_EQ(out.status, 1);
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines[1], "vertical: stitched 650x5120, expected 700x5120, mismatched rows 5120");
}

// When the widths differ, the full expected height is the result, even for a picture that is
// shorter as well: 5120, not 4000. With equal widths, missing or surplus rows are added to the
// count: 5120 - 5000 = 120 and 5300 - 5120 = 180. Copying past the end of the page is allowed, as
// QImage fills the extra rows with transparent pixels.
TEST(StitchSelfTest, ComparesOnlyImagesOfOneWidth) {
    const QImage expected = StitchSelfTest::expectedPage(StitchSelfTest::makeContent());
    const struct {
        const char* name;
        QImage stitched;
        qint64 mismatched;
    } cases[] = {
        {"equal", expected, 0},
        {"narrower", expected.copy(0, 0, 650, 5120), 5120},
        {"narrower and shorter", expected.copy(0, 0, 650, 4000), 5120},
        {"shorter", expected.copy(0, 0, 700, 5000), 120},
        {"taller", expected.copy(0, 0, 700, 5300), 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StitchSelfTest::mismatchedRows(c.stitched, expected, 0, 660), c.mismatched)
            << c.name;
}

TEST(StitchSelfTest, ThumbAndBarsSitWhereTheFramesSay) {
    const QImage content = StitchSelfTest::makeContent();
    ASSERT_EQ(content.size(), QSize(700, 5000));
    const auto runs = StitchSelfTest::standardRuns();
    const QImage top = StitchSelfTest::frame(content, 0, runs[0]);
    // 4220 is the end of the scroll: the bars leave rows 70 to 849, which is 780 rows, and 4220 +
    // 780 = 5000, the height of the content.
    const QImage bottom = StitchSelfTest::frame(content, 4220, runs[0]);
    ASSERT_EQ(top.size(), QSize(700, 900));
    const QRgb thumb = qRgb(102, 102, 102);
    // Just under the title bar at the top, just above the bottom bar at the end.
    EXPECT_EQ(top.pixel(689, 70), thumb);
    EXPECT_NE(top.pixel(689, 69), thumb);
    EXPECT_EQ(top.pixel(696, 190), thumb);
    EXPECT_NE(top.pixel(689, 191), thumb);
    EXPECT_EQ(bottom.pixel(689, 849), thumb);
    EXPECT_NE(bottom.pixel(689, 850), thumb);
    EXPECT_NE(bottom.pixel(689, 728), thumb);
    // The horizontal run's frames are turned counter-clockwise, their thumb at column 3.
    const QImage sideways = StitchSelfTest::frame(content, 0, runs[1]);
    ASSERT_EQ(sideways.size(), QSize(900, 700));
    // A counter-clockwise turn moves upright pixel (x, y) to (y, 699 - x). Column 3 at row 70, the
    // first row under the title bar, therefore lands at (70, 696).
    EXPECT_EQ(sideways.pixel(70, 699 - 3), thumb);
}
