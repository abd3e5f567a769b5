// The interface snapshots mode through the real binary: its lines in table order, the
// picture sizes, the files it leaves (and does not leave), and a folder it cannot write.
#include "support/ModeRun.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Position matters here: entry i is compared with output line i, so the list must keep the
// program's own order. Its eleven entries also fix the numbers 11 and 12 used below, which change
// with it.
const QStringList kNames{"allinone-bar",
                         "recording-bar",
                         "countdown",
                         "hud",
                         "quickaccess-card",
                         "quickaccess-card-hover",
                         "quickaccess-card-media",
                         "studio-mask",
                         "studio-speed",
                         "studio-inspector-mask",
                         "studio-inspector-speed"};

// Matches files and folders whose names contain "snapshot" in the shared temporary folder. Other
// programs may own such entries, so the test compares the list before and after a run instead of
// expecting it to be empty.
QStringList snapshotLeftovers() {
    return QDir::temp().entryList({"*snapshot*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

TEST(UISnapshotMode, WritesElevenPicturesInTableOrder) {
    QTemporaryDir dir;
    // Neither "shots" nor "deeper" exists yet, so the run has to create both levels.
    const QString out = dir.filePath("shots/deeper");
    const QStringList before = snapshotLeftovers();
    const ModeRun run = ModeRun::of({"--ui-snapshots", out}, 300000);
    const std::string all = run.lines.join('\n').toStdString();
    ASSERT_EQ(run.status, 0) << all;
    // Eleven pictures and one summary line. This has to stop the test, because the code below
    // indexes the lines up to 11.
    ASSERT_EQ(run.lines.size(), 12) << all;
    // The groups capture name, width and height. "ok   studio-mask 1336×876 pt" gives
    // "studio-mask", 1336 and 876; the anchors reject extra text on the line.
    static const QRegularExpression line("^ok   ([a-z-]+) (\\d+)\u00D7(\\d+) pt$");
    for (int i = 0; i < kNames.size(); ++i) {
        const QRegularExpressionMatch m = line.match(run.lines[i]);
        ASSERT_TRUE(m.hasMatch()) << run.lines[i].toStdString();
        EXPECT_EQ(m.captured(1), kNames[i]);
        const QSize printed(m.captured(2).toInt(), m.captured(3).toInt());
        if (kNames[i] == "studio-mask" || kNames[i] == "studio-speed") {
            EXPECT_EQ(printed, QSize(1336, 876));
        }
        if (kNames[i].startsWith("studio-inspector")) {
            EXPECT_EQ(printed.width(), 356);
        }
        const QString file = QDir(out).filePath(kNames[i] + ".png");
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), "png") << file.toStdString();
        // The printed size is in points and the picture holds two pixels per point each way, so
        // 1336×876 pt must be a 2672×1752 PNG.
        EXPECT_EQ(reader.size(), printed * 2) << kNames[i].toStdString();
    }
    EXPECT_EQ(run.lines[11], "UI snapshots written to " + QDir(out).absolutePath());
    // The loop proves that the expected files exist; this count proves that no further file lies
    // beside them.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 11);
    EXPECT_EQ(snapshotLeftovers(), before) << "nothing is left in the shared temporary folder";
}

TEST(UISnapshotMode, AFolderThatCannotBeWrittenFailsEveryPicture) {
    QTemporaryDir dir;
    // A regular file takes the place of the output folder, so no picture can be created below that
    // path.
    const QString blocker = dir.filePath("a-file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    const ModeRun run = ModeRun::of({"--ui-snapshots", blocker}, 300000);
    const std::string all = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.status, 1) << all;
    // One failed picture must not end the run: all eleven are still tried and reported in the same
    // order, followed by the summary.
    ASSERT_EQ(run.lines.size(), 12) << all;
    for (int i = 0; i < kNames.size(); ++i)
        EXPECT_TRUE(run.lines[i].startsWith("FAIL " + kNames[i] + ": "))
            << run.lines[i].toStdString();
    EXPECT_EQ(run.lines[11], "11 snapshot(s) failed");
}

} // namespace
