/*
 * Runs recording recovery over a folder prepared to look as a crash left it, then checks the three
 * things recovery can change: the paths it returns, the items in the library and the files left
 * behind. The files of one recording share a base name, so a test draws a fresh base for each
 * recording and adds suffixes for its segments, joined output, GIF, cursor files and camera files.
 * The library has to be opened first, because recovery works on the fixture's store and folder.
 * Segments hold real video frames, given as a frame count and a rate, since whether a recording is
 * kept depends on its length.
 */
#include "recording/core/RecordingRecovery.h"
#include "SegmentFixtures.h"
#include "history/HistoryFixture.h"
#include "recording/core/CursorTrack.h"
#include "recording/core/SegmentFiles.h"
#include "support/TestLogLines.h"

#include <QFileInfo>
#include <QTest>
#include <QUuid>

using namespace SegmentFixtures;

namespace {

class RecoveryTest : public HistoryFixture {
protected:
    QString path(const QString& name) const { return folder + "/" + name; }
    // Each call gives a different name, so two recordings in one test cannot claim each other's
    // files.
    static QString newBase() {
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // Waits by running the event loop, so work that recovery hands back to this thread can still
    // complete. With addToLibrary false, recovery may repair files but must add no items.
    QStringList recover(bool addToLibrary) {
        auto future = RecordingRecovery::run(*store, folder, addToLibrary);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        return future.result();
    }
    // The folder once the library's index writer has caught up.
    QStringList files() {
        // Listing before the writer is done could miss index.json or catch an older state of the
        // folder. Hidden files do not show up in this listing, and names come sorted without
        // regard to case, so a base starting with 0-9 or A-F precedes index.json.
        store->waitForIndexWrites();
        return QDir(folder).entryList(QDir::Files);
    }
};

} // namespace

TEST_F(RecoveryTest, KeepsRecordingsLongerThanAThirdOfASecondUnderTheirOwnName) {
    open();
    // 100 frames a second: 31 frames last 0.31 s, 30 frames 0.3 s.
    const QString kept = newBase(), dropped = newBase();
    // The parts last 0.20 s and 0.11 s. Each alone is shorter than the 0.30 s recording that gets
    // dropped below, so this one survives only if the lengths are added up before judging.
    ASSERT_TRUE(write(path(kept + ".part1.mov"), {20, 100}));
    ASSERT_TRUE(write(path(kept + ".part2.mov"), {11, 100}));
    // Not a segment, yet it has to go as well: the exact listing at the end has no place for it.
    writeFile(kept + ".camera-raw.mp4", "raw");
    ASSERT_TRUE(write(path(dropped + ".part1.mov"), {30, 100}));

    const QStringList recovered = recover(true);
    EXPECT_EQ(recovered, QStringList{path(kept + ".mp4")});
    ASSERT_EQ(store->items().size(), 1);
    const HistoryItem& item = store->items().first();
    EXPECT_EQ(item.kind, CaptureKind::recording);
    EXPECT_EQ(item.fileName, kept + ".mp4");
    EXPECT_EQ(item.pixelWidth, 64);
    EXPECT_EQ(item.pixelHeight, 48);
    // The tolerance is half a frame at 100 frames a second, so a join that loses one frame (0.30
    // s) fails here.
    EXPECT_NEAR(item.duration.value_or(0), 0.31, 0.005);
    EXPECT_EQ(item.sourceFileName, std::nullopt);
    // An exact list also proves that the segment of the dropped recording was deleted, not just
    // left out of the result.
    EXPECT_EQ(files(), (QStringList{kept + ".mp4", "index.json"}));
}

TEST_F(RecoveryTest, BesidePlayableOutputOnlyTheLeftoverSegmentGoes) {
    open();
    const QString base = newBase();
    ASSERT_TRUE(write(path(base + ".part1.mov"), {30, 30}));
    SegmentFiles::join({path(base + ".part1.mov")}, path(base + ".mp4"));
    // The recording was added, and the crash came before the segment was deleted.
    HistoryItem item;
    item.id = QUuid::createUuid();
    item.date = QDateTime::currentDateTimeUtc();
    item.kind = CaptureKind::recording;
    item.fileName = base + ".mp4";
    // With this item in the library the output has an owner, so recovery must neither report it
    // nor add it a second time.
    store->insert(item);
    // Written again after the join, so a segment is certain to lie beside the finished output.
    ASSERT_TRUE(write(path(base + ".part1.mov"), {30, 30}));

    EXPECT_TRUE(recover(true).isEmpty());
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path(base + ".part1.mov")));
    EXPECT_TRUE(QFileInfo::exists(path(base + ".mp4")));
}

TEST_F(RecoveryTest, AnUnreadableOutputIsJoinedAgain) {
    open();
    const QString base = newBase();
    // The output exists but cannot be played. Recovery that looked only at existence would take it
    // for finished and throw away the one good segment.
    writeFile(base + ".mp4", "not a video");
    ASSERT_TRUE(write(path(base + ".part1.mov"), {30, 30}));
    EXPECT_EQ(recover(false), QStringList{path(base + ".mp4")});
    // 30 frames at 30 a second make 1.0 s, which shows the text file was replaced by the joined
    // video.
    EXPECT_NEAR(duration(path(base + ".mp4")), 1.0, 0.01);
    EXPECT_TRUE(store->items().isEmpty()); // without the library: files only
}

TEST_F(RecoveryTest, AdoptsAJoinedRecordingThatWasNeverAddedOnce) {
    open();
    const QString orphan = newBase(), owned = newBase();
    ASSERT_TRUE(write(path(orphan + ".part1.mov"), {30, 30}));
    SegmentFiles::join({path(orphan + ".part1.mov")}, path(orphan + ".mp4"));
    writeFile(orphan + ".gif", "half a GIF");
    writeFile(orphan + ".cursor.json", "{}");
    // Companions and files an item claims are never adopted.
    ASSERT_TRUE(write(path(owned + ".part1.mov"), {30, 30}));
    SegmentFiles::join({path(owned + ".part1.mov")}, path(owned + ".mp4"));
    // A playable MP4 that no item names. Only its suffix tells recovery that it is a companion and
    // not a recording of its own.
    QFile::copy(path(owned + ".mp4"), path(owned + ".camera.mp4"));
    HistoryItem gif;
    gif.id = QUuid::createUuid();
    gif.date = QDateTime::currentDateTimeUtc();
    gif.kind = CaptureKind::gif;
    gif.fileName = owned + ".gif";
    // The MP4 is claimed only as the source of a GIF, never as an item's own file. Checking
    // fileName alone would adopt it by mistake.
    gif.sourceFileName = owned + ".mp4";
    store->insert(gif);

    EXPECT_TRUE(recover(false).isEmpty()); // adopting means adding to the library
    // The log may already hold lines, so their number is noted and only those added by the next
    // recovery are checked.
    const qsizetype lines = TestLogLines::read("hud").size();
    EXPECT_EQ(recover(true), QStringList{path(orphan + ".mp4")});
    // The GIF cut short (by a quit while it was made) is not lost without a word.
    const QList<QJsonObject> huds = TestLogLines::read("hud").mid(lines);
    ASSERT_EQ(huds.size(), 1);
    EXPECT_EQ(huds[0].value("title").toString(), "Recovered an interrupted recording");
    EXPECT_TRUE(huds[0].value("detail").toString().endsWith("Its GIF was not finished."))
        << huds[0].value("detail").toString().toStdString();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().first().fileName, orphan + ".mp4");
    // The unfinished GIF is deleted, while the cursor track stays because it belongs to the
    // adopted recording.
    EXPECT_FALSE(QFileInfo::exists(path(orphan + ".gif")));
    EXPECT_TRUE(QFileInfo::exists(path(orphan + ".cursor.json")));

    // The first adoption gave the file an owner, so a repeated run finds nothing to do.
    EXPECT_TRUE(recover(true).isEmpty());
    EXPECT_EQ(store->items().size(), 2);
}

TEST_F(RecoveryTest, TheCursorJournalBecomesTheRecoveredRecordingsTrack) {
    open();
    // The segment's frames start at host time 100 (SegmentFixtures).
    const QString kept = newBase(), empty = newBase(), gone = newBase();
    ASSERT_TRUE(write(path(kept + ".part1.mov"), {30, 30}));
    writeFile(kept + ".cursor.journal",
              "R 0 0 640 480\nP 0 0 640 480\nH 0\nS 1 100\ns 100.5 0.25 0.75\nc 100.6 0.25 0.75\n");
    // Too short to keep: every file of it goes, its journal too.
    ASSERT_TRUE(write(path(empty + ".part1.mov"), {3, 30}));
    writeFile(empty + ".cursor.journal", "R 0 0 640 480\nP 0 0 640 480\nS 1 100\n");
    // No segment and no recording: a start killed before its first frame.
    writeFile(gone + ".cursor.journal", "R 0 0 640 480\nP 0 0 640 480\n");

    EXPECT_EQ(recover(true), QStringList{path(kept + ".mp4")});
    const auto track = CursorTrack::load(path(kept + ".cursor.json"));
    ASSERT_TRUE(track);
    ASSERT_EQ(track->samples.size(), 1);
    // Host time 100.5 less the segment's start at 100 gives 0.5 s in the video.
    EXPECT_NEAR(track->samples[0].t, 0.5, 1e-9);
    EXPECT_EQ(track->samples[0].y, 0.75);
    ASSERT_EQ(track->clicks.size(), 1);
    QStringList left = files();
    left.sort();
    QStringList expected{kept + ".cursor.json", kept + ".mp4", "index.json"};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(RecoveryTest, HiddenFilesAnEarlierRunLeftHalfWrittenGo) {
    open();
    const QString base = newBase();
    const QStringList earlier{"." + base + ".importing", ".index.json.a1B2c3",
                              "." + base + ".cursor.json.Zz9Yy8"};
    for (const QString& name : earlier) {
        writeFile(name, "half");
        // A file just written carries the present time. Setting it back ten minutes makes it older
        // than this run, and Qt can change the time only on an open file.
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                     QFileDevice::FileModificationTime));
    }
    // Written by this run (a write under way), and hidden files of other forms, stay.
    const QStringList kept{".index.json.Q1w2E3", ".notes", "." + base + ".mp4.tmp"};
    for (const QString& name : kept)
        writeFile(name, "in progress");
    // The returned paths do not matter here. The checks ask for each name directly because the
    // files() listing leaves hidden files out.
    recover(true);
    for (const QString& name : earlier)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();
}
