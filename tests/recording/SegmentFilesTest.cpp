/*
 * Checks how segment files are named and how they are joined into one mp4. The naming test is pure
 * work on path strings; the join tests write real segments into a temporary folder, join them and
 * read the result back with ffprobe. They also look at what the folder holds afterwards, since a
 * join that works removes its inputs and one that finds nothing must leave them.
 */
#include "recording/core/SegmentFiles.h"
#include "SegmentFixtures.h"
#include "export/RecorderError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SegmentFixtures;

TEST(SegmentFileNames, BaseAndPartNumber) {
    const struct {
        const char* path;
        const char* base; // nullptr: not a segment
        // Read apart from the base: ABC.part1.MOV is no segment yet still has number 1. Text that
        // is not plain digits, such as "+2" or "x", gives 0.
        int part;
    } cases[] = {
        {"/lib/ABC.part1.mov", "/lib/ABC.mp4", 1},
        {"/lib/ABC.part10.mov", "/lib/ABC.mp4", 10},
        {"/lib/ABC.part.mov", "/lib/ABC.mp4", 0},
        {"/lib/ABC.mov", nullptr, 0},
        {"/lib/ABC.part1.MOV", nullptr, 1},
        {"/lib/ABC.part1.mp4", nullptr, 1},
        {"/lib/X.part.Y.part3.mov", "/lib/X.part.Y.mp4", 3},
        {"/lib/ABC.part+2.mov", "/lib/ABC.mp4", 0},
        {"/lib/ABC.partx.mov", "/lib/ABC.mp4", 0},
    };
    for (const auto& c : cases) {
        const auto base = SegmentFiles::base(c.path);
        if (c.base)
            EXPECT_EQ(base, QString(c.base)) << c.path;
        else
            EXPECT_EQ(base, std::nullopt) << c.path;
        EXPECT_EQ(SegmentFiles::partNumber(c.path), c.part) << c.path;
    }
    EXPECT_EQ(SegmentFiles::segmentPath("/lib/ABC.mp4", 3), "/lib/ABC.part3.mov");
}

TEST(SegmentJoin, GivesOneDurationPerSegmentAndLeavesOnlyTheOutput) {
    QTemporaryDir dir;
    const QString out = dir.filePath("ABC.mp4");
    const QString missing = dir.filePath("ABC.part1.mov");
    const QString five = dir.filePath("ABC.part2.mov");
    const QString empty = dir.filePath("ABC.part10.mov");
    ASSERT_TRUE(write(five, {150, 30, 5.0}));
    // Exists with zero bytes, unlike `missing`, which is never created. Both count as 0 seconds
    // and keep their place in the list of durations.
    QFile(empty).open(QIODevice::WriteOnly);

    const QList<double> durations = SegmentFiles::join({missing, five, empty}, out);
    ASSERT_EQ(durations.size(), 3);
    EXPECT_EQ(durations[0], 0);
    EXPECT_NEAR(durations[1], 5.0, 0.05);
    EXPECT_EQ(durations[2], 0);
    EXPECT_NEAR(duration(out), 5.0, 0.05);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ABC.mp4"});
    EXPECT_EQ(QFileInfo(out).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(SegmentJoin, LaysSegmentsBackToBackInTheOrderGiven) {
    QTemporaryDir dir;
    const QString out = dir.filePath("R.mp4");
    QStringList parts;
    // 3, 6 and 30 frames at 30 fps last 0.1, 0.2 and 1.0 seconds. As text, part10 sorts before
    // part2, so a join that sorted by name would show in the durations.
    for (int n : {1, 2, 10}) {
        parts.append(SegmentFiles::segmentPath(out, n));
        ASSERT_TRUE(write(parts.last(), {n * 3, 30, 0}));
    }
    const QList<double> durations = SegmentFiles::join(parts, out);
    ASSERT_EQ(durations.size(), 3);
    EXPECT_NEAR(durations[0], 0.1, 1e-3);
    EXPECT_NEAR(durations[1], 0.2, 1e-3);
    EXPECT_NEAR(durations[2], 1.0, 1e-3);
    EXPECT_NEAR(duration(out), 1.3, 1e-3);
    // Frame times rise through the joins.
    const QStringList times = probe(out, "packet=pts_time", {"-select_streams", "v"});
    ASSERT_EQ(times.size(), 39);
    // Packet 3 is the first of the second segment and packet 9 the first of the third, so they
    // start at 0.1 and 0.1 + 0.2.
    EXPECT_NEAR(times[3].toDouble(), 0.1, 1e-3);
    EXPECT_NEAR(times[9].toDouble(), 0.3, 1e-3);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*.mov", "*.joined.mp4"}).isEmpty());
}

TEST(SegmentJoin, NothingRecordedChangesNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath("E.mp4");
    // An output that is there beforehand, to show that a failed join doesn't remove it.
    QFile(out).open(QIODevice::WriteOnly);
    QFile(dir.filePath("E.part2.mov")).open(QIODevice::WriteOnly);
    try {
        SegmentFiles::join({dir.filePath("E.part1.mov"), dir.filePath("E.part2.mov")}, out);
        FAIL() << "joined nothing";
    } catch (const RecorderError& error) {
        EXPECT_EQ(error.message(), "Nothing was recorded.");
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("E.part2.mov")));
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("E.joined.mp4")));
}

TEST(SegmentJoin, ASegmentCutOffMidFragmentEndsAtItsLastWholeFragment) {
    QTemporaryDir dir;
    const QString part = dir.filePath("C.part1.mov");
    ASSERT_TRUE(write(part, {90, 30, 3.0, {320, 240}}));
    const qint64 size = QFileInfo(part).size();
    ASSERT_TRUE(QFile::resize(part, size - size / 5)); // the crash cut the last fragment

    const QList<double> durations = SegmentFiles::join({part}, dir.filePath("C.mp4"));
    ASSERT_EQ(durations.size(), 1);
    // Where the last whole fragment ends is up to the writer, hence bounds: some of the 3 seconds
    // is lost, but more than one is kept.
    EXPECT_GT(durations[0], 1.0);
    EXPECT_LT(durations[0], 3.0);
    EXPECT_NEAR(duration(dir.filePath("C.mp4")), durations[0], 0.05);
}
