/*
 * Plays a recording that ended without saving its cursor track, and checks what can be rebuilt
 * from the journal left on disk. A journal takes samples, clicks and keys in host time, together
 * with the start and pause of each numbered segment. Recovery maps those times onto the joined
 * video, writes the track file next to it and deletes the journal. The fixture derives all paths
 * from one video name, and the inner scopes end the journal object before recovery reads its file.
 */
#include "recording/core/CursorJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QRectF kPrimary(0, 0, 1280, 800);

class CursorJournalTest : public ::testing::Test {
protected:
    QString video() const { return dir.filePath("REC.mp4"); }
    QString journalFile() const { return CursorJournal::fileFor(video()); }
    QString cursorFile() const { return CursorTrack::fileFor(video()); }
    // Gives nothing when no track file can be opened; the region is converted with the same
    // primary rectangle the journals are given.
    std::optional<CursorTrack> track() const {
        QFile file(cursorFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return CursorTrack::fromJson(file.readAll(), kPrimary);
    }
    // Writes behind the journal's back, to leave a line as an interrupted write would.
    void appendRaw(const QByteArray& bytes) {
        QFile file(journalFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CursorJournalTest, ARecoveredTrackLeavesPausesOutAndPlacesSegmentsByTheirDurations) {
    {
        CursorJournal journal(video(), QRectF(100, 50, 640, 400), kPrimary, true);
        journal.sample(99.2, 0.0, 0.0); // long before the first frame: left out
        journal.segmentStarted(1, 100);
        journal.sample(101, 0.25, 0.5);
        journal.click(101.5, 0.3, 0.5);
        journal.segmentPaused(1, 102);
        journal.sample(103, 0.9, 0.9);  // in the pause
        journal.click(104, 0.9, 0.9);   // in the pause
        journal.segmentStarted(3, 105); // part 2 never got a frame
        journal.key(105.2);
        journal.sample(105.5, 0.75, 0.25);
    }
    appendRaw("s 105.9 0.1"); // cut off by the crash: no line end

    // The join found part 1 shorter than its span (its last fragment was cut).
    ASSERT_TRUE(CursorJournal::recover(video(), {{1, 1.8}, {3, 1.0}}));
    EXPECT_FALSE(QFileInfo::exists(journalFile()));
    const auto recovered = track();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->region, QRectF(100, 50, 640, 400));
    EXPECT_TRUE(recovered->cursorHidden);
    // Only 101 and 105.5 remain: the early sample, the paused one and the torn line are gone.
    ASSERT_EQ(recovered->samples.size(), 2);
    EXPECT_NEAR(recovered->samples[0].t, 1.0, 1e-9);
    EXPECT_EQ(recovered->samples[0].x, 0.25);
    // Part 3 begins at 1.8, the joined length of part 1, and not at its span of 102 − 100 = 2. The
    // sample lies 105.5 − 105 = 0.5 into it, so it lands at 2.3.
    EXPECT_NEAR(recovered->samples[1].t, 1.8 + 0.5, 1e-9);
    ASSERT_EQ(recovered->clicks.size(), 1);
    EXPECT_NEAR(recovered->clicks[0].t, 1.5, 1e-9);
    ASSERT_TRUE(recovered->keys);
    ASSERT_EQ(recovered->keys->size(), 1);
    EXPECT_NEAR(recovered->keys->at(0), 1.8 + 0.2, 1e-9);
}

TEST_F(CursorJournalTest, WithoutJoinDurationsAPausedSegmentLastsUntilItsPause) {
    {
        CursorJournal journal(video(), QRectF(0, 0, 1280, 800), kPrimary, false);
        journal.segmentStarted(1, 10);
        journal.segmentPaused(1, 12);
        journal.segmentStarted(2, 20);
        journal.sample(21, 0.5, 0.5);
    }
    ASSERT_TRUE(CursorJournal::recover(video(), {}));
    const auto recovered = track();
    ASSERT_TRUE(recovered);
    ASSERT_EQ(recovered->samples.size(), 1);
    // Segment 1 counts as 12 − 10 = 2 seconds, and the sample is 21 − 20 = 1 second into segment
    // 2.
    EXPECT_NEAR(recovered->samples[0].t, 3.0, 1e-9);
    // No key was logged, so the list is absent and not merely empty.
    EXPECT_FALSE(recovered->keys);
}

TEST_F(CursorJournalTest, AJournalWithoutAFrameIsDroppedAndAnExistingTrackIsKept) {
    {
        CursorJournal journal(video(), QRectF(0, 0, 1280, 800), kPrimary, false);
        journal.sample(1, 0.5, 0.5);
    }
    // Without a started segment there is no zero point to map host times to, so recovery reports
    // false and still clears the journal away.
    EXPECT_FALSE(CursorJournal::recover(video(), {}));
    EXPECT_FALSE(QFileInfo::exists(journalFile()));
    EXPECT_FALSE(QFileInfo::exists(cursorFile()));

    {
        CursorJournal journal(video(), QRectF(0, 0, 1280, 800), kPrimary, false);
        journal.segmentStarted(1, 1);
        journal.sample(2, 0.5, 0.5);
    }
    {
        QFile saved(cursorFile());
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write("saved at the stop");
    }
    // True means that a track is there, even though this one was not written by the recovery; the
    // text below proves it was left untouched.
    EXPECT_TRUE(CursorJournal::recover(video(), {}));
    EXPECT_FALSE(QFileInfo::exists(journalFile()));
    QFile saved(cursorFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "saved at the stop");
}

TEST_F(CursorJournalTest, ARemovedJournalWritesNothingMore) {
    CursorJournal journal(video(), QRectF(0, 0, 1280, 800), kPrimary, false);
    journal.segmentStarted(1, 1);
    ASSERT_TRUE(QFileInfo::exists(journalFile()));
    journal.remove();
    // Late calls after the removal must not create the file again.
    journal.segmentPaused(1, 2);
    journal.sample(3, 0.5, 0.5);
    EXPECT_FALSE(QFileInfo::exists(journalFile()));
}

// Only "S 1 5" and "s 8 0.5 0.5" count as segment and sample. The others fail on a non-finite
// number, a missing field, a segment number of 0 or 99999999, or an unknown letter pair.
TEST_F(CursorJournalTest, DamagedLinesAreSkipped) {
    const QByteArray bytes = "R 0 0 10 10\nP 0 0 10 10\nS 1 5\ns 6 nan 1\ns 7 1\nS 0 3\n"
                             "S 99999999 3\nzz 1 2\ns 8 0.5 0.5\nk inf\n";
    const CursorJournal::Contents contents = CursorJournal::parse(bytes);
    EXPECT_EQ(contents.host.region, QRectF(0, 0, 10, 10));
    ASSERT_EQ(contents.segments.size(), 1);
    EXPECT_EQ(contents.segments.value(1).start, 5.0);
    ASSERT_EQ(contents.host.samples.size(), 1);
    // Parsing keeps host time; 8.0 is not yet reduced by the segment's start of 5.
    EXPECT_EQ(contents.host.samples[0].t, 8.0);
    EXPECT_FALSE(contents.host.keys);
}
