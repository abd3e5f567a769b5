// Adding, selecting, changing and deleting spans at the playhead, the free gaps between
// clip edits, and the automatic zooms on clicks. A recording of 10 s unless said.
#include "StudioModelFixture.h"

#include "studio/model/CameraSpan.h"
#include "studio/model/ZoomSegment.h"

namespace {

using Kind = StudioModel::Selection::Kind;

// Derives without additions so that these tests run under their own suite name.
class SpanEditing : public StudioModelTest {};

// Both kinds get rate 2, cuts included, which is also the rate expected of newly added edits.
ClipEdit clip(ClipEdit::Kind kind, double start, double end) {
    ClipEdit e;
    e.kind = kind;
    e.start = start;
    e.end = end;
    e.rate = 2;
    return e;
}

// An empty list still gives a track, with one cursor sample and no clicks. That is a different
// case from passing no track at all, and tests below rely on the difference.
std::shared_ptr<const CursorTrack> trackWithClicks(const QList<double>& times) {
    auto track = std::make_shared<CursorTrack>();
    track->samples.append({0, 0.5, 0.5});
    for (double t : times)
        track->clicks.append({t, 0.5, 0.5});
    return track;
}

} // namespace

// Zooms last 2.5 s and effects 3 s, cut off at the recording's end. Close to it the start moves
// back to keep a least length, 1 s for a zoom and 0.5 s for an effect: at 9.8 a zoom becomes
// 9.0–10.0 and a highlight 9.5–10.0. A playhead before 0 counts as 0.
TEST_F(SpanEditing, NewZoomsAndEffectsLastTheirLengthShorterOnlyAtTheEnd) {
    struct Case {
        const char* name;
        bool zoom;
        EffectSpan::Kind effectKind;
        double at;
        double start, end, strength;
    };
    // The strength of 0 in the zoom rows is filler; only the effect branch compares it.
    const std::vector<Case> cases{
        {"zoom near the end", true, {}, 9.8, 9.0, 10.0, 0},
        {"zoom in the middle", true, {}, 4, 4.0, 6.5, 0},
        {"zoom before the start", true, {}, -3, 0.0, 2.5, 0},
        {"highlight near the end", false, EffectSpan::Kind::highlight, 9.8, 9.5, 10.0, 0.55},
        {"blur", false, EffectSpan::Kind::blur, 2, 2.0, 5.0, 0.6},
        {"pixelate", false, EffectSpan::Kind::pixelate, 2, 2.0, 5.0, 0.6},
        {"hide cursor", false, EffectSpan::Kind::hideCursor, 2, 2.0, 5.0, 0.6},
    };
    for (const bool withTrack : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withTrack ? ", with a track" : ""));
            StudioSettings start;
            start.setDefaultZoom(2.6);
            // Each case gets a fresh model, so the checks for exactly one record hold.
            make(start, 10, withTrack ? trackWithClicks({}) : nullptr);
            if (c.zoom) {
                model->addSegment(c.at);
                ASSERT_EQ(model->settings().segments().size(), 1);
                const ZoomSegment z = model->settings().segments().first();
                EXPECT_DOUBLE_EQ(z.start, c.start);
                EXPECT_DOUBLE_EQ(z.end, c.end);
                EXPECT_EQ(z.scale, 2.6);
                // A new zoom follows the cursor whenever there is a track, even one without
                // clicks.
                EXPECT_EQ(z.follow, withTrack);
                EXPECT_FALSE(z.loupe.has_value());
                EXPECT_EQ(model->selectedZoom(), z.id);
            } else {
                model->addEffect(c.effectKind, c.at);
                ASSERT_EQ(model->settings().effects().size(), 1);
                const EffectSpan e = model->settings().effects().first();
                EXPECT_DOUBLE_EQ(e.start, c.start);
                EXPECT_DOUBLE_EQ(e.end, c.end);
                EXPECT_EQ(e.strength, c.strength);
                // The default area is centred on the video: 0.3 + 0.4 / 2 and 0.35 + 0.3 / 2 are
                // both 0.5.
                EXPECT_EQ(QRectF(e.x, e.y, e.width, e.height), QRectF(0.3, 0.35, 0.4, 0.3));
                EXPECT_EQ(model->selectedEffect(), e.id);
            }
        }
    }
}

// Clip edits never overlap: a new one goes into the free gap at the playhead.
TEST_F(SpanEditing, ClipEditsArePlacedInTheFreeGapAtThePlayhead) {
    // `at` is the playhead time. An empty `hud` means that no message may appear, and -1 in
    // `selectedExisting` skips that check.
    struct Case {
        const char* name;
        QList<ClipEdit> existing;
        ClipEdit::Kind kind;
        double at;
        std::optional<std::pair<double, double>> added; // none: nothing added
        int selectedExisting;                           // index, or -1
        QString hud;
    };
    using enum ClipEdit::Kind;
    // A cut wants 1.5 s but stops at the next edit, hence 6.5–7.0. A speed-up needs at least 0.3 s
    // and moves back to find it: at 6.1 it starts at 6.0 when the gap ends at 6.3, and is refused
    // when it ends at 6.2. In doubles 6.3 - 6 falls just below 0.3, so the room check must allow a
    // tolerance. An edit's end is not inside it, so a cut at 5 can follow one ending there.
    const std::vector<Case> cases{
        {"cut between two cuts",
         {clip(cut, 5, 6), clip(cut, 7, 8)},
         cut,
         6.5,
         {{6.5, 7.0}},
         -1,
         {}},
        {"speed-up in a gap too small",
         {clip(cut, 5, 6), clip(cut, 6.2, 8)},
         speed,
         6.1,
         {},
         -1,
         "No room here"},
        {"speed-up in a gap of exactly the minimum",
         {clip(cut, 5, 6), clip(cut, 6.3, 8)},
         speed,
         6.1,
         {{6.0, 6.3}},
         -1,
         {}},
        {"cut inside a speed-up selects it", {clip(speed, 2, 5)}, cut, 3, {}, 0, {}},
        {"cut at another cut's end", {clip(cut, 2, 5)}, cut, 5, {{5.0, 6.5}}, -1, {}},
        {"speed-up near the end moves back", {}, speed, 9.9, {{9.7, 10.0}}, -1, {}},
        {"cut in an empty project", {}, cut, 1, {{1.0, 2.5}}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioSettings start;
        start.setClipEdits(c.existing);
        make(start);
        model->addClipEdit(c.kind, c.at);
        const QList<ClipEdit>& edits = model->settings().clipEdits();
        if (c.added) {
            ASSERT_EQ(edits.size(), c.existing.size() + 1);
            // The new edit is found as the one not among the existing, since its place in the list
            // depends on its start.
            const auto it = std::find_if(edits.begin(), edits.end(), [&](const ClipEdit& e) {
                return !c.existing.contains(e);
            });
            ASSERT_NE(it, edits.end());
            EXPECT_NEAR(it->start, c.added->first, 1e-9);
            EXPECT_NEAR(it->end, c.added->second, 1e-9);
            EXPECT_EQ(it->kind, c.kind);
            EXPECT_EQ(it->rate, 2.0);
            EXPECT_EQ(model->selectedClip(), it->id);
            EXPECT_TRUE(std::is_sorted(edits.begin(), edits.end(),
                                       [](auto& a, auto& b) { return a.start < b.start; }));
        } else {
            // Neither selecting an existing edit nor a refusal for lack of room may change the
            // list.
            EXPECT_EQ(edits, c.existing);
        }
        if (c.selectedExisting >= 0)
            EXPECT_EQ(model->selectedClip(), c.existing[c.selectedExisting].id);
        if (!c.hud.isEmpty()) {
            const std::optional<ShownHud> shown = lastHud();
            // Stops here when no message was shown, before the optional is dereferenced.
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title, c.hud);
            EXPECT_EQ(shown->detail, "Move the playhead away from other edits");
            EXPECT_EQ(shown->symbol, "exclamationmark.triangle.fill");
            EXPECT_EQ(shown->duration, 2.5);
        } else {
            EXPECT_TRUE(hudTitles().isEmpty());
        }
    }
}

// The new span gets whichever layout the project does not use as its base, as a span in the base
// layout would change nothing. At 9.5 only half a second is left, so the span moves back to
// 9.0–10.0.
TEST_F(SpanEditing, CameraSpansTakeTheOtherLayoutAndNeedASecondOfRoom) {
    for (const CameraLayout base : {CameraLayout::overlay, CameraLayout::camera}) {
        StudioSettings start;
        start.setCameraLayout(base);
        make(start);
        model->addCameraSpan(9.5);
        ASSERT_EQ(model->settings().cameraSpans().size(), 1);
        const CameraSpan span = model->settings().cameraSpans().first();
        EXPECT_DOUBLE_EQ(span.start, 9.0);
        EXPECT_DOUBLE_EQ(span.end, 10.0);
        EXPECT_EQ(span.layout,
                  base == CameraLayout::camera ? CameraLayout::overlay : CameraLayout::camera);
        EXPECT_EQ(model->selectedCamera(), span.id);

        // The selection is cleared first, so that finding the span selected afterwards proves that
        // the second add did it.
        model->select(std::nullopt);
        model->addCameraSpan(9.2); // inside it: selected again, nothing added
        EXPECT_EQ(model->settings().cameraSpans().size(), 1);
        EXPECT_EQ(model->selectedCamera(), span.id);
        // The free gap now ends at 9, where the first span starts; a full second from 8.5 would
        // overlap it, so the start moves back to 8. The list is kept by start, which makes the new
        // span the first.
        model->addCameraSpan(8.5); // moves back to fit the second before it
        ASSERT_EQ(model->settings().cameraSpans().size(), 2);
        EXPECT_DOUBLE_EQ(model->settings().cameraSpans().first().start, 8.0);
        EXPECT_DOUBLE_EQ(model->settings().cameraSpans().first().end, 9.0);
        EXPECT_TRUE(hudTitles().isEmpty());
    }

    // Between these two spans only 5–5.5 is free, half of the second needed, and moving back
    // cannot help.
    StudioSettings start;
    CameraSpan early, late;
    early.start = 2;
    early.end = 5;
    late.start = 5.5;
    late.end = 9;
    start.setCameraSpans({early, late});
    make(start);
    model->addCameraSpan(5.2);
    EXPECT_EQ(model->settings().cameraSpans().size(), 2);
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No room here");
    EXPECT_EQ(shown->detail, "Move the playhead away from other layout changes");
}

// The existing zooms are given out of order, and one starts exactly where the new one will. The
// new zoom lands behind its equal and before the later one. Unlike clip edits, zooms may overlap:
// the one added at 2 is not kept out by the one at 2–3.
TEST_F(SpanEditing, NewSpansAreSortedAfterThoseWithTheSameStart) {
    StudioSettings start;
    ZoomSegment later, same;
    later.start = 5;
    later.end = 6;
    same.start = 2;
    same.end = 3;
    start.setSegments({later, same});
    make(start);
    model->addSegment(2);
    const QList<ZoomSegment>& list = model->settings().segments();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].id, same.id);
    // The new zoom is recognised by being selected, as adding selects it.
    EXPECT_EQ(list[1].id, *model->selectedZoom());
    EXPECT_EQ(list[2].id, later.id);
}

// Selecting an effect moves the playhead only when it lies outside the span. It goes 0.3 s past
// the start, or to the middle if that comes sooner: 4–4.4 gives 4.2, while 4–10 gives 4.3. Both
// ends belong to the span, so a playhead at exactly 10 stays.
TEST_F(SpanEditing, SelectingAnEffectShowsIt) {
    struct Case {
        double start, end, playhead;
        std::vector<double> seeks;
    };
    const std::vector<Case> cases{
        {4, 4.4, 0, {4.2}}, {4, 10, 0, {4.3}},    {4, 10, 4.1, {}},
        {4, 10, 10, {}},    {4, 10, 10.5, {4.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " at " << c.playhead);
        EffectSpan e;
        e.start = c.start;
        e.end = c.end;
        StudioSettings start;
        start.setEffects({e});
        // The recorded seeks belong to the fixture and outlive one round of the loop, so earlier
        // cases must not be counted.
        seeks.clear();
        make(start);
        // Placing the playhead this way is not recorded as a seek; the cases expecting none depend
        // on that.
        model->setCurrentTime(c.playhead);
        model->select(StudioModel::Selection{Kind::effect, e.id});
        ASSERT_EQ(seeks.size(), c.seeks.size());
        for (size_t i = 0; i < seeks.size(); ++i)
            EXPECT_NEAR(seeks[i], c.seeks[i], 1e-9);
    }
}

// The calls that must do nothing come before the first real change. Once `savePending` has turned
// true, it could no longer show that a later call wrote nothing.
TEST_F(SpanEditing, DeletingAndUpdatingTouchOnlyTheNamedRecord) {
    StudioSettings start;
    ZoomSegment zoom;
    zoom.start = 1;
    zoom.end = 2;
    const ClipEdit cut = clip(ClipEdit::Kind::cut, 3, 4);
    start.setSegments({zoom});
    start.setClipEdits({cut});
    make(start);

    model->deleteSelected();
    EXPECT_FALSE(model->savePending()) << "nothing selected, nothing written";

    // An id that matches no clip leaves the settings alone and schedules no save.
    model->updateClip(QUuid::createUuid(), [](ClipEdit& e) { e.end = 9; });
    EXPECT_FALSE(model->savePending());
    model->updateClip(cut.id, [](ClipEdit& e) { e.end = 4.5; });
    EXPECT_TRUE(model->savePending());
    EXPECT_EQ(model->settings().clipEdits().first().end, 4.5);

    // Deleting removes the selected zoom, leaves the clip edit in place and clears the selection,
    // so no id of a deleted record stays behind.
    model->select(StudioModel::Selection{Kind::zoom, zoom.id});
    model->deleteSelected();
    EXPECT_TRUE(model->settings().segments().isEmpty());
    EXPECT_EQ(model->settings().clipEdits().size(), 1);
    EXPECT_FALSE(model->selection());
}

// The gap runs from the end of the nearest edit before the time to the start of the nearest after
// it, or to the recording's ends. With edits at 1–2, 4–5 and 7–8, the middle one may grow within
// 2–7.
TEST_F(SpanEditing, TheGapAroundASpanRunsFromItsNeighbours) {
    StudioSettings start;
    const QList<ClipEdit> edits{clip(ClipEdit::Kind::cut, 1, 2), clip(ClipEdit::Kind::speed, 4, 5),
                                clip(ClipEdit::Kind::cut, 7, 8)};
    start.setClipEdits(edits);
    make(start);
    using Gap = StudioModel::Gap;
    EXPECT_EQ(model->clipBounds(edits[0].id, 1.5), (Gap{0, 4}));
    EXPECT_EQ(model->clipBounds(edits[1].id, 4.5), (Gap{2, 7}));
    EXPECT_EQ(model->clipBounds(edits[2].id, 7.5), (Gap{5, 10}));
    EXPECT_EQ(model->clipBounds(std::nullopt, 4.5), (Gap{2, 7}))
        << "a record holding the time bounds neither side";
    // The time is 0.00005 s past the end of the second edit, so that edit bounds the gap on the
    // left at 5.
    EXPECT_EQ(model->clipBounds(std::nullopt, 5.00005), (Gap{5, 7})) << "ends touch within 1e-4";
    // Camera spans are bounded only by each other; with none present the clip edits are ignored
    // and the whole recording is free.
    EXPECT_EQ(model->cameraBounds(std::nullopt, 3), (Gap{0, 10}));
}

// Clicks at 1 and 6 s are far enough apart for two zooms, which gives the count in the message.
TEST_F(SpanEditing, AutoZoomFollowsTheClicksAndSaysWhenNothingChanges) {
    make(StudioSettings(), 10, trackWithClicks({1.0, 6.0}));
    model->autoZoom();
    ASSERT_EQ(model->settings().segments().size(), 2);
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Zooming in on 2 moments");
    EXPECT_EQ(shown->detail, "Rebuilt from your clicks");
    EXPECT_EQ(shown->symbol, "wand.and.stars");

    // Nothing has changed since the first run, so the message says so instead of announcing a
    // rebuild.
    model->autoZoom();
    EXPECT_EQ(hudTitles().last(), "Zooms already follow your clicks");

    // The default zoom sets the scale of automatic zooms, so changing it makes the existing ones
    // out of date although the clicks are the same.
    edit([](StudioSettings& s) { s.setDefaultZoom(2.5); });
    model->autoZoom();
    EXPECT_EQ(hudTitles().last(), "Zooming in on 2 moments");
    EXPECT_EQ(model->settings().segments().first().scale, 2.5);

    // With zooms switched off the run must turn them on again, or its result would not be seen,
    // and the detail line tells the user. The zoom selected before the run does not stay selected.
    edit([](StudioSettings& s) { s.setZoomEnabled(false); });
    model->select(StudioModel::Selection{Kind::zoom, model->settings().segments().first().id});
    model->autoZoom();
    shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->detail, "Zooms were off; they're on now");
    EXPECT_TRUE(model->settings().zoomEnabled());
    EXPECT_FALSE(model->selection());
}

// Three quiet ends of the range: one click uses the singular "moment", a track without clicks
// explains why nothing happens, and no track at all gives neither a message nor a pending save.
TEST_F(SpanEditing, AutoZoomWithOneClickNoClicksOrNoTrack) {
    make(StudioSettings(), 10, trackWithClicks({3.0}));
    model->autoZoom();
    EXPECT_EQ(hudTitles().last(), "Zooming in on 1 moment");

    make(StudioSettings(), 10, trackWithClicks({}));
    model->autoZoom();
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No clicks to zoom on");
    EXPECT_EQ(shown->detail, "Auto Zoom follows the clicks in your recording");

    make();
    model->autoZoom();
    EXPECT_TRUE(hudTitles().isEmpty());
    EXPECT_FALSE(model->savePending());
}
