/*
 * Checks how edits reshape a track by comparing the segments it ends up with against a written-out
 * list. Each case of the first test gets a fresh composition, runs its edits on one audio track
 * and passes the track to the shared comparison helper. The later tests scale a composition of two
 * tracks at once, then read mix levels and convert seconds to ticks. Ranges are a start and a
 * length, never a start and an end.
 */
#include "platform/media/Composition.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kA = QStringLiteral("/a.mp4");
const QString kB = QStringLiteral("/b.mp4");

// Segments as (file or "-" for empty, source start, source length, target start, length).
struct Seg {
    const char* file;
    int64_t sourceStart, sourceLength, targetStart, targetLength;
};

// A wrong count returns from this helper only, which keeps the loop from indexing past either
// list; the calling test still goes on to its next case.
void expectSegments(const CompositionTrack& track, const std::vector<Seg>& expected,
                    const char* what) {
    ASSERT_EQ(track.segments().size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const CompositionSegment& s = track.segments()[i];
        const Seg& e = expected[i];
        // For a gap only the target range is compared, so the two source numbers of a "-" row are
        // fillers.
        if (QString::fromUtf8(e.file) == QLatin1String("-")) {
            EXPECT_TRUE(s.empty) << what << " segment " << i;
        } else {
            EXPECT_FALSE(s.empty) << what << " segment " << i;
            EXPECT_EQ(s.file, QString::fromUtf8(e.file)) << what << " segment " << i;
            EXPECT_EQ(s.source, (TickRange{e.sourceStart, e.sourceLength}))
                << what << " segment " << i;
        }
        EXPECT_EQ(s.target, (TickRange{e.targetStart, e.targetLength})) << what << " segment " << i;
    }
}

} // namespace

TEST(Composition, InsertRemoveAndScaleMoveLaterContent) {
    const struct {
        const char* what;
        std::function<void(CompositionTrack&)> edit;
        std::vector<Seg> segments;
    } cases[] = {
        {"insert after the end leaves an empty gap",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {100, 50}, 30);
         },
         {{"-", 0, 0, 0, 30}, {"/a.mp4", 100, 50, 30, 50}}},
        {"insert in the middle splits and pushes later content",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {0, 100}, 0);
             // The cut falls at 40: the first piece keeps source 0 to 40, and the other 60 ticks
             // move by the inserted 20, from 40 to 60.
             t.insert(kB, 1, {500, 20}, 40);
         },
         {{"/a.mp4", 0, 40, 0, 40}, {"/b.mp4", 500, 20, 40, 20}, {"/a.mp4", 40, 60, 60, 60}}},
        {"remove pulls later content earlier",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {0, 100}, 0);
             // Takes out ticks 20 to 50, so the rest resumes at source 50 but plays from 20.
             t.remove({20, 30});
         },
         {{"/a.mp4", 0, 20, 0, 20}, {"/a.mp4", 50, 50, 20, 50}}},
        {"removing the head of a late track",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {200, 100}, 200);
             // Only the gap goes; the media moves to 0 and keeps its source start of 200.
             t.remove({0, 200});
         },
         {{"/a.mp4", 200, 100, 0, 100}}},
        {"scale stretches the range only",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {0, 300}, 0);
             // The last piece starts at 150 instead of 200, because the middle one lost 50 ticks
             // of target time but no source.
             t.scale({100, 100}, 50);
         },
         {{"/a.mp4", 0, 100, 0, 100},
          {"/a.mp4", 100, 100, 100, 50},
          {"/a.mp4", 200, 100, 150, 100}}},
        {"a held frame: one frame stretched",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {600, 20}, 0);
             t.scale({0, 20}, 1200);
         },
         {{"/a.mp4", 600, 20, 0, 1200}}},
        {"removing the tail leaves no empty end",
         [](CompositionTrack& t) {
             t.insert(kA, 0, {0, 100}, 50);
             // Without the media only the gap from 0 to 50 would remain, and a track may not end
             // in one.
             t.remove({50, 100});
         },
         {}},
        {"an empty range inserts nothing",
         [](CompositionTrack& t) {
             EXPECT_FALSE(t.insert(kA, 0, {0, 0}, 0));
         },
         {}},
    };
    for (const auto& c : cases) {
        Composition composition;
        CompositionTrack& track = composition.addTrack(CompositionTrack::Kind::audio);
        c.edit(track);
        expectSegments(track, c.segments, c.what);
    }
}

TEST(Composition, ScalingTheCompositionScalesEveryTrack) {
    Composition c;
    const int video = c.addTrack(CompositionTrack::Kind::video).id();
    const int audio = c.addTrack(CompositionTrack::Kind::audio).id();
    c.track(video)->insert(kA, 0, {0, 600}, 0);
    c.track(audio)->insert(kA, 1, {100, 300}, 100);
    // Halving applies to gaps too: the audio's 100 empty ticks become 50, and its 300 ticks of
    // media become 150.
    c.scale({0, 600}, 300);
    expectSegments(*c.track(video), {{"/a.mp4", 0, 600, 0, 300}}, "video");
    expectSegments(*c.track(audio), {{"-", 0, 0, 0, 50}, {"/a.mp4", 100, 300, 50, 150}}, "audio");
    EXPECT_EQ(c.duration(), 300);
    // The audio now covers 50 to 200 with the end excluded, so 120 finds the media and 200 finds
    // nothing.
    EXPECT_EQ(c.track(audio)->segmentAt(120)->source.start, 100);
    EXPECT_EQ(c.track(audio)->segmentAt(200), nullptr);
    c.removeTrack(audio);
    EXPECT_EQ(c.tracks().size(), 1u);
    EXPECT_EQ(c.addTrack(CompositionTrack::Kind::audio).id(), 3); // identifiers are not reused
}

TEST(Composition, MixLevelsFollowPointsAndRamps) {
    // Rises from 0 to 0.5 over ticks 0 to 600 and falls back over 3000 to 4200. Between ramps and
    // after the last one the level reached is held, as at 2000 and 9000.
    const CompositionAudioMix::Input music{7, 0, {{{0, 600}, 0, 0.5f}, {{3000, 1200}, 0.5f, 0}}};
    const struct {
        int64_t t;
        double level;
    } cases[] = {{0, 0}, {300, 0.25}, {600, 0.5}, {2000, 0.5}, {3600, 0.25}, {4200, 0}, {9000, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(music.level(c.t), c.level, 1e-6) << c.t;
    EXPECT_EQ(CompositionAudioMix::Input({1, 0.8f, {}}).level(100), 0.8f);
    // A second has 600 ticks, so a frame at 30 fps is a whole 20.
    EXPECT_EQ(CompositionTime::ticks(1.0 / 30), 20);
    EXPECT_EQ(CompositionTime::ticks(0.07), 42);
}
