/*
 * Checks how the trims, cuts and speed-ups of a project turn a recording into a list of pieces,
 * and how times are carried between the recording's clock and the output's. Settings built by
 * `project` go with a duration into an `EditTimeline`, whose pieces are compared with
 * hand-computed ones. A piece's output start is the played length of the pieces before it, so a
 * wrong rate or boundary shows up in the later pieces too.
 */
#include "studio/model/EditTimeline.h"

#include "studio/model/StudioSettings.h"

#include <gtest/gtest.h>

namespace {

using Piece = EditTimeline::Piece;

// A cut carries rate 1 only to fill the field; the expected pieces leave its range out altogether.
ClipEdit cut(double start, double end) {
    return {QUuid::createUuid(), ClipEdit::Kind::cut, start, end, 1};
}

ClipEdit speed(double start, double end, double rate) {
    return {QUuid::createUuid(), ClipEdit::Kind::speed, start, end, rate};
}

// An empty `trimEnd` means no trim at the end, so `project(0, {})` stands for an untouched
// recording.
StudioSettings project(double trimStart, std::optional<double> trimEnd,
                       const QList<ClipEdit>& edits = {}) {
    StudioSettings s;
    s.setTrimStart(trimStart);
    s.setTrimEnd(trimEnd);
    s.setClipEdits(edits);
    return s;
}

// The size is asserted first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the calling test still runs its remaining checks.
void expectPieces(const EditTimeline& timeline, const QList<Piece>& expected, const char* what) {
    ASSERT_EQ(timeline.pieces().size(), expected.size()) << what;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Piece& p = timeline.pieces()[i];
        EXPECT_NEAR(p.sourceStart, expected[i].sourceStart, 1e-9) << what << " piece " << i;
        EXPECT_NEAR(p.sourceEnd, expected[i].sourceEnd, 1e-9) << what << " piece " << i;
        EXPECT_EQ(p.rate, expected[i].rate) << what << " piece " << i;
        EXPECT_NEAR(p.outputStart, expected[i].outputStart, 1e-9) << what << " piece " << i;
    }
}

} // namespace

// Pieces read source start, source end, rate, output start. In the overlap case 1–3 s and 3–5 s
// both play at 2 and take 1 s each, 5–8 s at 4 takes 0.75 s, so the last piece starts at 1 + 1 + 1
// + 0.75 = 3.75. The start of the losing speed-up still splits the piece at 3.
TEST(EditTimeline, PiecesOfTrimsCutsAndSpeedUps) {
    const struct {
        const char* what;
        StudioSettings settings;
        double duration;
        QList<Piece> pieces;
        double outputDuration;
    } cases[] = {
        {"untouched", project(0, {}), 10, {{0, 10, 1, 0}}, 10},
        {"trim start near the end", project(9.8, {}), 10, {{9.5, 10, 1, 0}}, 0.5},
        {"trims closer than 0.5 s", project(3, 3.2), 10, {{3, 3.5, 1, 0}}, 0.5},
        {"trims out of the recording", project(-2, 25), 10, {{0, 10, 1, 0}}, 10},
        {"recording under 0.5 s", project(0, {}), 0.3, {{0, 0.5, 1, 0}}, 0.5},
        {"cut", project(0, {}, {cut(2, 4)}), 10, {{0, 2, 1, 0}, {4, 10, 1, 2}}, 8},
        {"cut before the trim start", project(3, {}, {cut(1, 4)}), 10, {{4, 10, 1, 0}}, 6},
        {"speed-up",
         project(0, {}, {speed(2, 6, 2)}),
         10,
         {{0, 2, 1, 0}, {2, 6, 2, 2}, {6, 10, 1, 4}},
         8},
        {"overlapping speed-ups: the earlier start wins",
         project(0, {}, {speed(3, 8, 4), speed(1, 5, 2)}),
         10,
         {{0, 1, 1, 0}, {1, 3, 2, 1}, {3, 5, 2, 2}, {5, 8, 4, 3}, {8, 10, 1, 3.75}},
         5.75},
        {"rate 0 and below play at 1",
         project(0, {}, {speed(2, 4, 0), speed(5, 6, -2)}),
         10,
         {{0, 10, 1, 0}},
         10},
        {"sliver beside a cut is not played",
         project(0, {}, {cut(2, 4), speed(4.0005, 6, 2)}),
         10,
         {{0, 2, 1, 0}, {4.0005, 6, 2, 2}, {6, 10, 1, 2.99975}},
         6.99975},
        // Everything cut: the whole recording at normal speed, trims and speed-ups aside.
        {"all cut", project(1, 5, {cut(0, 10)}), 10, {{0, 10, 1, 0}}, 10},
        {"all cut by two cuts with a speed-up",
         project(0, {}, {cut(0, 6), speed(2, 8, 3), cut(5, 10)}),
         10,
         {{0, 10, 1, 0}},
         10},
        {"all cut, recording under 0.01 s",
         project(0, {}, {cut(0, 1)}),
         0.004,
         {{0, 0.01, 1, 0}},
         0.01},
    };
    for (const auto& c : cases) {
        const EditTimeline timeline(c.settings, c.duration);
        expectPieces(timeline, c.pieces, c.what);
        EXPECT_NEAR(timeline.outputDuration(), c.outputDuration, 1e-9) << c.what;
        // The source duration stays as given even where a piece runs past it, as with the 0.3 s
        // recording played as 0–0.5.
        EXPECT_EQ(timeline.sourceDuration(), c.duration) << c.what;
    }
}

TEST(EditTimeline, MapsBetweenTheClocks) {
    // What remains is 0–2 and 4–10, so the output lasts 8 s and the two pieces meet at output 2.
    const EditTimeline cutAt2(project(0, {}, {cut(2, 4)}), 10);
    EXPECT_FALSE(cutAt2.output(3));
    // A time inside the cut has no output time of its own; clamping takes it to the join.
    EXPECT_EQ(cutAt2.outputClamped(3), 2);
    EXPECT_EQ(cutAt2.source(2), 4); // a boundary belongs to the later piece
    // Output times outside 0–8 are held to the first and last source times kept.
    EXPECT_EQ(cutAt2.source(-1), 0);
    EXPECT_EQ(cutAt2.source(100), 10);
    EXPECT_EQ(cutAt2.outputClamped(11), 8);
    EXPECT_EQ(cutAt2.output(10.00005), 8); // within the tolerance
    EXPECT_FALSE(cutAt2.output(10.001));

    const EditTimeline fast(project(0, {}, {speed(2, 6, 2)}), 10);
    // One output second into the fast piece covers two source seconds: 2 + (3 - 2) × 2 = 4.
    EXPECT_EQ(fast.source(3), 4);
    EXPECT_EQ(fast.output(4), 3);

    // Without pieces, `source` hands the time back unchanged, while the other direction finds
    // nothing and clamps to 0.
    const EditTimeline empty;
    EXPECT_EQ(empty.source(2.5), 2.5);
    EXPECT_FALSE(empty.output(1));
    EXPECT_EQ(empty.outputClamped(1), 0);
    EXPECT_EQ(empty.outputDuration(), 0);

    EXPECT_EQ(EditTimeline(project(0, {}), 10), EditTimeline(project(0, {}), 10));
    EXPECT_NE(EditTimeline(project(0, {}), 10), EditTimeline(project(0, {}), 11));
    // Everything cut plays as the untouched recording.
    EXPECT_EQ(EditTimeline(project(0, {}), 10), EditTimeline(project(1, 5, {cut(0, 10)}), 10));
}

// The line the Studio self-check prints for its edited project.
TEST(EditTimeline, SelfCheckLine) {
    // Output starts add up as 1.6, then 1.6 + 0.3 = 1.9, then 1.9 + 1 / 2 = 2.4; the last 0.4 s
    // bring the total to 2.8.
    const EditTimeline tl(project(0.2, {}, {cut(1.8, 2.3), speed(2.6, 3.6, 2)}), 4);
    expectPieces(tl, {{0.2, 1.8, 1, 0}, {2.3, 2.6, 1, 1.6}, {2.6, 3.6, 2, 1.9}, {3.6, 4, 1, 2.4}},
                 "edited");
    // Output 2.05 lies 0.15 s into the fast piece, giving 2.6 + 0.15 × 2 = 2.90. Source 3.0 goes
    // back as 1.9 + 0.4 / 2 = 2.10; the -1 would be printed only if that time had been cut.
    const QString line = QString::asprintf(
        "timeline: %.2fs in %d pieces; out 1.70 -> src %.2f; out 2.05 -> src "
        "%.2f; src 2.0 cut=%s; src 3.0 -> out %.2f",
        tl.outputDuration(), int(tl.pieces().size()), tl.source(1.7), tl.source(2.05),
        tl.output(2.0) ? "no" : "yes", tl.output(3.0).value_or(-1));
    EXPECT_EQ(line, "timeline: 2.80s in 4 pieces; out 1.70 -> src 2.40; out 2.05 -> src 2.90; "
                    "src 2.0 cut=yes; src 3.0 -> out 2.10");
}
