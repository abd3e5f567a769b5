// Outside videos and GIFs handed to the running application with
// vistrel://add-quick-access-overlay become library items with a card, or are refused.
#include "history/HistoryIndexFile.h"
#include "support/E2ESession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Makes an input file under the session's root, hands its path to the launched application by URL,
// and judges the outcome by the session's events and the library's index.json. A card event means
// the file was accepted, a hud event that it was refused. Tests wait for the event first; accepted
// files then go through itemsOnceThere, because the index can lag behind the card. Counts of
// exactly one item rely on a library that starts empty.
class MediaImportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString library() const { return session.dataHome() + "/Vistrel/History"; }

    void add(const QString& path) {
        // The path is escaped apart from its slashes, so a space, & or % in it cannot split or
        // alter the query.
        const QString url = "vistrel://add-quick-access-overlay?filepath=" +
                            QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
        EXPECT_EQ(session.sendUrl(url).exitCode, 0);
    }

    void ffmpeg(const QStringList& args) {
        const auto result = session.run("ffmpeg", QStringList{"-v", "error", "-y"} + args, 60000);
        ASSERT_EQ(result.exitCode, 0);
    }

    QString probe(const QString& path, const QString& entries) {
        return QString::fromUtf8(
            session
                .run("ffprobe", {"-v", "error", "-show_entries", entries, "-of", "csv=p=0", path})
                .out.trimmed());
    }

    QList<HistoryItem> items() const { return HistoryIndexFile(library() + "/index.json").read(); }
    // The library items once the index holds one (it is written in the background, after
    // the card shows); what it holds after 30 s otherwise.
    QList<HistoryItem> itemsOnceThere() const {
        QElapsedTimer clock;
        clock.start();
        QList<HistoryItem> all = items();
        while (all.isEmpty() && clock.elapsed() < 30000) {
            QThread::msleep(20);
            all = items();
        }
        return all;
    }

    E2ESession session;
};

TEST_F(MediaImportE2E, AQuickTimeClipBecomesAnMP4RecordingWithACard) {
    const QString mov = session.root() + "/clip.MOV";
    // -f mov forces a real QuickTime container, whose H.264 stream an MP4 can hold as well; merely
    // renaming the copy would keep the QuickTime brand and fail the probe below.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=30", "-c:v", "libx264",
            "-pix_fmt", "yuv420p", "-f", "mov", mov});
    add(mov);
    ASSERT_TRUE(session.waitForEvent("card-shown", 30000));
    const QList<HistoryItem> all = itemsOnceThere();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().kind, CaptureKind::recording);
    const QString copy = library() + "/" + all.first().fileName;
    EXPECT_TRUE(copy.endsWith(".mp4"));
    EXPECT_EQ(probe(copy, "format_tags=major_brand"), "isom") << "an MPEG-4 file, not QuickTime";
    EXPECT_NEAR(all.first().duration.value_or(0), 3, 0.1);
    EXPECT_TRUE(session.events("hud").isEmpty());
}

TEST_F(MediaImportE2E, AGifLastsTheSumOfItsDelays) {
    const QString gif = session.root() + "/anim.gif";
    ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=4.5:size=120x80:rate=10", gif});
    add(gif);
    ASSERT_TRUE(session.waitForEvent("card-shown", 30000));
    const QList<HistoryItem> all = itemsOnceThere();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().kind, CaptureKind::gif);
    // 45 frames of 0.1 s each give 4.5 s; leaving out the last delay would give 4.4 s, far outside
    // the tolerance.
    EXPECT_NEAR(all.first().duration.value_or(0), 4.5, 0.001);
    EXPECT_EQ(all.first().pixelWidth, 120);
    EXPECT_EQ(all.first().pixelHeight, 80);
}

TEST_F(MediaImportE2E, APlaylistDisguisedAsAVideoReadsNothing) {
    const QString secret = session.root() + "/secret.ts";
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(188, '\x47'));
    }
    const QString playlist = session.root() + "/clip.mp4";
    {
        QFile f(playlist);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The HLS playlist names the other file by absolute path; a reader that goes by content
        // and not by the .mp4 ending would open it.
        f.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + secret.toUtf8() +
                "\n#EXT-X-ENDLIST\n");
    }
    // The watch starts after the test's own write is closed and before the import, so that write
    // is not counted. Non-blocking mode lets the final read return at once.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(secret).constData(), IN_OPEN | IN_ACCESS),
              0);

    add(playlist);
    const auto hud = session.waitForEvent("hud", 30000);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->value("title").toString(), "Not a playable video");
    EXPECT_TRUE(items().isEmpty());
    // Hidden is needed to list temporaries with a leading dot.
    QStringList left = QDir(library()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("index.json");
    EXPECT_EQ(left, QStringList()) << "no copy stays behind";
    char buffer[4096];
    // With no event queued the read gives -1; an open or access would make it return a positive
    // byte count.
    EXPECT_LT(::read(watch, buffer, sizeof buffer), 0) << "the named file was opened";
    ::close(watch);
}

} // namespace
