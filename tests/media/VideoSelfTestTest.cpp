/*
 * Runs the program's --video-test mode on a temporary folder and judges it from outside, by its
 * exit status, its printed lines and the files it leaves. One run must succeed in a folder that
 * does not exist yet, the other must fail cleanly.
 */
#include "support/ModeRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
ModeRun runVideoTest(const QString& folder) {
    return ModeRun::of({"--video-test", folder});
}
} // namespace

TEST(VideoSelfTest, PrintsItsLinesAndWritesItsFiles) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("new/out");
    const ModeRun run = runVideoTest(folder);
    EXPECT_EQ(run.status, 0) << run.lines.join('\n').toStdString();
    // Pattern i is matched against line i, so the order counts. File sizes stay open as \d+, while
    // frame counts are fixed: 4 s at 10 fps is 40 frames, at 15 fps 60.
    const QStringList patterns = {
        "^writing synthetic video…$",
        R"(^source: \d+ KB duration 4\.00s size \(640\.0, 360\.0\)$)",
        R"(^gif: 40 frames 320x180 \d+ KB$)",
        R"(^gif15: 60 frames, playback 4\.00s$)",
        R"(^trimmed: duration 2\.00s audio=false \d+ KB$)",
        R"(^poster: 640x360$)",
    };
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(run.lines.size(), patterns.size()) << run.lines.join('\n').toStdString();
    for (int i = 0; i < patterns.size(); ++i)
        EXPECT_TRUE(QRegularExpression(patterns[i]).match(run.lines[i]).hasMatch())
            << run.lines[i].toStdString();
    for (const char* name :
         {"synthetic.mp4", "out.gif", "out15.gif", "trimmed.mp4", "poster.png", "gif-mid.png"})
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(name))) << name;
}

TEST(VideoSelfTest, UnwritableFolderFailsWithAnErrorLine) {
    QTemporaryDir dir;
    // A plain file in the place of a parent folder makes creating the folder fail whatever the
    // user's permissions are.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ModeRun run = runVideoTest(dir.filePath("file/sub"));
    EXPECT_NE(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines[0], "writing synthetic video…");
    EXPECT_TRUE(run.lines[1].startsWith("error: ")) << run.lines[1].toStdString();
}
