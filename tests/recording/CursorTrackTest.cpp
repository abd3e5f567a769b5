/*
 * Checks the recorded cursor track: looking up a position at any time, naming its file after the
 * video, and converting it to JSON and back. In memory the region is measured from the top left,
 * in the file from the bottom left, so writing and reading both take the primary output's
 * rectangle and must be given the same one. fromJson throws on input it cannot use, whereas load
 * turns a missing or malformed file into an empty result. Saving must never replace a good file
 * with a track that JSON cannot hold.
 */
#include "recording/core/CursorTrack.h"
#include "util/DecodingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace {

// Leaves clicks empty, the cursor shown or hidden as the type defaults it, and keys unset unless a
// test changes them.
CursorTrack trackWith(QList<CursorTrack::Sample> samples) {
    CursorTrack track;
    track.region = QRectF(0, 0, 100, 100);
    track.samples = std::move(samples);
    return track;
}

// A file that cannot be opened reads as empty, so callers check that it exists first.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CursorTrackPosition, AnswersFromTheSamplesAroundTheTime) {
    const CursorTrack none = trackWith({});
    EXPECT_FALSE(none.position(0).has_value());

    // With one sample there is nothing to interpolate between, so it answers for times before and
    // after it too.
    const CursorTrack one = trackWith({{2, 0.25, 0.75}});
    for (double t : {-5.0, 2.0, 9.0})
        EXPECT_EQ(one.position(t), QPointF(0.25, 0.75)) << t;

    // Three samples share t = 1: the last of them answers at that time.
    const CursorTrack track =
        trackWith({{0, 0, 0}, {1, 0.1, 0.1}, {1, 0.2, 0.2}, {1, 0.3, 0.3}, {2, 0.5, 0.9}});
    // Times outside the samples hold the first or last position. At 0.5 the value is halfway to
    // the first sample at t = 1, giving 0.05; at 1.5 it is halfway from the last one, so y is (0.3
    // + 0.9) / 2 = 0.6.
    const struct {
        double t;
        QPointF expected;
    } cases[] = {
        {-1, {0, 0}},      {0, {0, 0}},     {0.5, {0.05, 0.05}}, {1, {0.3, 0.3}},
        {1.5, {0.4, 0.6}}, {2, {0.5, 0.9}}, {3, {0.5, 0.9}},
    };
    for (const auto& c : cases) {
        const auto p = track.position(c.t);
        ASSERT_TRUE(p.has_value()) << c.t;
        EXPECT_NEAR(p->x(), c.expected.x(), 1e-12) << c.t;
        EXPECT_NEAR(p->y(), c.expected.y(), 1e-12) << c.t;
    }
}

// Only the last extension of the file name is replaced: a dot in a folder name does not count, and
// "X.part.Y.mp4" keeps its inner dots.
TEST(CursorTrackFile, NamedAfterTheVideo) {
    const struct {
        const char* video;
        const char* cursor;
    } cases[] = {
        {"/lib/ABC.mp4", "/lib/ABC.cursor.json"},
        {"/lib/ABC", "/lib/ABC.cursor.json"},
        {"/a.b/ABC", "/a.b/ABC.cursor.json"},
        {"/lib/X.part.Y.mp4", "/lib/X.part.Y.cursor.json"},
        {"ABC.mp4", "ABC.cursor.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorTrack::fileFor(c.video), QString(c.cursor)) << c.video;
}

TEST(CursorTrackFile, WritesTheKeysInOrderWithTheRegionFromTheBottomLeft) {
    CursorTrack track;
    // Primary output 1920×1080 at the origin: a region 100 pt from the top is 880 pt up.
    track.region = QRectF(10, 100, 200, 100);
    // Positions are fractions of the region and may lie outside 0 to 1; they are written without
    // clamping.
    track.samples = {{0.5, 0.25, -0.5}};
    track.clicks = {{1, 1.5, 0}};
    track.cursorHidden = true;
    const QRectF primary(0, 0, 1920, 1080);

    // Compares whole bytes, so a changed key order or number format fails here even if the JSON
    // means the same.
    EXPECT_EQ(
        *track.toJson(primary),
        QByteArray(R"({"region":[[10,880],[200,100]],"samples":[{"t":0.5,"x":0.25,"y":-0.5}],)"
                   R"("clicks":[{"t":1,"x":1.5,"y":0}],"cursorHidden":true})"));

    // An empty list is written as [], while an unset one leaves the key out, as in the text above.
    track.keys = QList<double>{};
    EXPECT_TRUE(track.toJson(primary)->endsWith(R"("cursorHidden":true,"keys":[]})"));
    track.keys = QList<double>{0.25, 3};
    EXPECT_TRUE(track.toJson(primary)->endsWith(R"("keys":[0.25,3]})"));
}

TEST(CursorTrackFile, ReadsBackWhatItWrote) {
    // A primary output that is not at the origin of the virtual screen.
    const QRectF primary(1280, 200, 1920, 1080);
    CursorTrack track;
    track.region = QRectF(-300.5, 50.25, 640, 480);
    // Thirds have no finite decimal form, so this sample tests that enough digits are written; the
    // first one has a negative time, which must survive as well.
    track.samples = {{-0.4, 0.1, 0.2}, {0.1, 1.0 / 3, 2.0 / 3}};
    track.clicks = {{0.1, 0.5, 0.5}};
    using Keys = std::optional<QList<double>>;
    // Unset, empty and filled are three different states, and reading must not merge the first
    // two.
    for (const Keys& keys : {Keys(), Keys(QList<double>()), Keys(QList<double>{0.5, 1.25})}) {
        track.keys = keys;
        const auto bytes = track.toJson(primary);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(CursorTrack::fromJson(*bytes, primary), track);
        EXPECT_EQ(bytes->contains("\"keys\""), keys.has_value());
    }
}

TEST(CursorTrackFile, RefusesFilesMissingWhatItNeeds) {
    const QRectF primary(0, 0, 800, 600);
    // Also shows that "keys" may be missing and that unknown entries are ignored.
    const QByteArray good =
        R"({"region":[[0,0],[10,10]],"samples":[{"t":0,"x":0,"y":0}],"clicks":[],)"
        R"("cursorHidden":false,"extra":{"ignored":1}})";
    EXPECT_NO_THROW(CursorTrack::fromJson(good, primary));

    // The first four each lack one required entry. Then come a sample without y, a click without
    // t, a region that is not two pairs, a key time that is text, and two inputs that are not a
    // JSON object.
    const char* bad[] = {
        R"({"samples":[],"clicks":[],"cursorHidden":false})",
        R"({"region":[[0,0],[10,10]],"clicks":[],"cursorHidden":false})",
        R"({"region":[[0,0],[10,10]],"samples":[],"cursorHidden":false})",
        R"({"region":[[0,0],[10,10]],"samples":[],"clicks":[]})",
        R"({"region":[[0,0],[10,10]],"samples":[{"t":0,"x":0}],"clicks":[],"cursorHidden":false})",
        R"({"region":[[0,0],[10,10]],"samples":[],"clicks":[{"x":0,"y":0}],"cursorHidden":false})",
        R"({"region":[0,0,10,10],"samples":[],"clicks":[],"cursorHidden":false})",
        R"({"region":[[0,0],[10,10]],"samples":[],"clicks":[],"cursorHidden":false,"keys":["a"]})",
        R"([])",
        "not json",
    };
    for (const char* text : bad)
        EXPECT_THROW(CursorTrack::fromJson(text, primary), DecodingError) << text;
}

TEST(CursorTrackFile, SavesBesideTheVideoAndLeavesAnOlderFileWhenItCannotWrite) {
    QTemporaryDir dir;
    const QString video = dir.filePath("ABC.mp4");
    CursorTrack track = trackWith({{0, 0.5, 0.5}});
    track.save(video);
    const QString file = dir.filePath("ABC.cursor.json");
    ASSERT_TRUE(QFileInfo::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(CursorTrack::load(file), track);

    // A region of zero width gives non-finite positions: nothing is written.
    const QByteArray before = readAll(file);
    CursorTrack broken = track;
    broken.region = QRectF(0, 0, 0, 100);
    // JSON has no notation for infinity, so toJson gives nothing and save has nothing to write.
    broken.samples = {{0, std::numeric_limits<double>::infinity(), 0.5}};
    EXPECT_FALSE(broken.toJson(QRectF()).has_value());
    broken.save(video);
    EXPECT_EQ(readAll(file), before);

    EXPECT_FALSE(CursorTrack::load(dir.filePath("missing.cursor.json")).has_value());
    QFile garbage(dir.filePath("bad.cursor.json"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("{\"region\":");
    // Closing flushes the cut-off text to disk before load opens the file by name.
    garbage.close();
    EXPECT_FALSE(CursorTrack::load(garbage.fileName()).has_value());
}
