#include "support/ModeRun.h"
#include "support/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StudioSelfTestRun, PrintsTheSourcesLayoutAndBothExports) {
    QTemporaryDir dir;
    const QString out = dir.filePath("studio");
    const ModeRun run = ModeRun::of({"--studio-test", out}, 600000);
    const QString all = run.lines.join('\n');
    EXPECT_EQ(run.status, 0) << all.toStdString();
    ASSERT_EQ(run.lines.size(), 9) << all.toStdString();
    EXPECT_EQ(run.lines[0], "zooms: 0.3-4.0s x2.0");
    EXPECT_EQ(run.lines[1], "canvas (1920.0, 1080.0), video rect (100.0, 56.0, 1721.0, 968.0)");
    const QStringList zooms{"t=0.05 zoom ", "t=1.00 zoom ", "t=1.50 zoom ", "t=2.85 zoom ",
                            "t=3.30 zoom "};
    for (int i = 0; i < zooms.size(); ++i)
        EXPECT_TRUE(run.lines[2 + i].startsWith(zooms[i])) << run.lines[2 + i].toStdString();
    EXPECT_TRUE(run.lines[7].startsWith("landscape export: 4.00s (1920.0, 1080.0) in "))
        << run.lines[7].toStdString();
    EXPECT_EQ(run.lines[8], "vertical export: 4.00s (1080.0, 1920.0), audio=yes");

    const QDir folder(out);
    for (const char* name : {"frame-0.05.png", "frame-0.62.png", "frame-1.50.png", "frame-2.85.png",
                             "frame-3.30.png"}) {
        const QImage frame(folder.filePath(name));
        EXPECT_EQ(frame.size(), QSize(1920, 1080)) << name;
    }
    EXPECT_TRUE(QFile::exists(folder.filePath("studio-src.cursor.json")));
    EXPECT_FALSE(QFile::exists(folder.filePath("studio-src.studio.json")));
    const auto streams = probeStreams(folder.filePath("studio-landscape.mp4"));
    const auto video = streamsOf(streams, "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].codec, "h264");
    EXPECT_EQ(video[0].frames, 120);
    EXPECT_EQ(QSize(video[0].width, video[0].height), QSize(1920, 1080));
    const auto audio = streamsOf(streams, "audio");
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].codec, "aac");
}

TEST(StudioSelfTestRun, AnUnwritableFolderEndsWithOneErrorLine) {
    QTemporaryDir dir;
    // A folder inside a plain file can never be made.
    const QString file = dir.filePath("plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const ModeRun run = ModeRun::of({"--studio-test", file + "/out"});
    ASSERT_EQ(run.lines.size(), 1) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines[0].startsWith("error: ")) << run.lines[0].toStdString();
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(QFile::exists(file + "/out"));
}

} // namespace
