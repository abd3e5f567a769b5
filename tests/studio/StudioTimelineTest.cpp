// The Studio timeline offscreen: its layout and ticks as pure values, then the widget driven
// by QTest presses and drags: scrubbing, the trim handles, moving and resizing the spans of
// each lane, and what the blocks show.
#include "studio/window/StudioTimeline.h"
#include "StudioModelFixture.h"
#include "StudioSampleEdits.h"
#include "export/MediaExport.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioSpans.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/TimelineDrag.h"

#include <QLocale>
#include <QPaintEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Kind = StudioModel::Selection::Kind;

QStringList tickLabels(double duration) {
    QStringList labels;
    for (const double t : TimelineGeometry::ticks(duration))
        labels << MediaExport::durationString(t);
    return labels;
}

TEST(TimelineGeometryTest, RulerTicksFollowTheLength) {
    // Ten seconds is still inside the range with one tick per second; half a second more already
    // changes the step to 5 s.
    EXPECT_EQ(tickLabels(10), (QStringList{"0:00", "0:01", "0:02", "0:03", "0:04", "0:05", "0:06",
                                           "0:07", "0:08", "0:09", "0:10"}));
    EXPECT_EQ(tickLabels(10.5), (QStringList{"0:00", "0:05", "0:10"}));
    const QList<double> fourMinutes = TimelineGeometry::ticks(240);
    // A step of 15 s cuts 240 s into 16 parts, and the tick at zero makes 17.
    ASSERT_EQ(fourMinutes.size(), 17);
    for (qsizetype i = 0; i < fourMinutes.size(); ++i)
        EXPECT_EQ(fourMinutes[i], 15.0 * i);
    EXPECT_EQ(tickLabels(360).last(), "6:00");
    EXPECT_EQ(TimelineGeometry::tickStep(360), 60);
    // With 5 s steps the tick after 0:55 would be at 60 s, past the end. The ruler leaves it out
    // and does not add one at 59 s.
    EXPECT_EQ(tickLabels(59).last(), "0:55") << "no tick at the end";
}

TEST(TimelineGeometryTest, BrokenLengthsGiveOneTickAndAFiniteAxis) {
    for (const double broken : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0}) {
        EXPECT_EQ(TimelineGeometry::ticks(broken), QList<double>{0}) << broken;
        const TimelineGeometry g(800, broken, false);
        // NaN, infinity and negative lengths all become zero, so the mapping below works with
        // ordinary numbers: every x gives time 0, and the scale stays finite.
        EXPECT_EQ(g.duration, 0) << broken;
        EXPECT_TRUE(std::isfinite(g.x(3))) << broken;
        EXPECT_EQ(g.timeAt(500), 0) << broken;
        EXPECT_TRUE(std::isfinite(g.pxPerSec())) << broken;
    }
    // A length no recording has still stops at the cap.
    EXPECT_EQ(TimelineGeometry::ticks(1e15).size(), TimelineGeometry::kMostTicks);
}

TEST(TimelineGeometryTest, TimeAndXMapBothWays) {
    // The gutters take 76 of the 1076 points, 62 on the left and 14 on the right, which leaves
    // 1000 for 10 s. Time t is therefore drawn at 62 + 100t.
    const TimelineGeometry g(1076, 10, false);
    EXPECT_EQ(g.laneWidth(), 1000);
    EXPECT_EQ(g.pxPerSec(), 100);
    EXPECT_EQ(g.x(0), 62);
    EXPECT_EQ(g.x(10), 1062);
    EXPECT_EQ(g.x(12), 1262) << "not clamped";
    EXPECT_EQ(g.timeAt(562), 5);
    // Unlike `x`, `timeAt` clamps: a point in the left gutter gives 0 and one beyond the lanes
    // gives the duration.
    EXPECT_EQ(g.timeAt(0), 0);
    EXPECT_EQ(g.timeAt(2000), 10);
    // 50 - 76 would be negative, so the width is held at 10 points and the scale stays positive.
    EXPECT_EQ(TimelineGeometry(50, 10, false).laneWidth(), 10) << "narrower than the gutter";
    EXPECT_EQ(TimelineGeometry(1076, 0, false).pxPerSec(), 100000) << "0 s counts as 0.01 s";
}

TEST(TimelineDragTest, MovesAndResizesStayInTheirBounds) {
    using namespace TimelineDrag;
    // The arguments are start, end, offset and the free range, and the result is the new start.
    // Here 5 - 4 = 1 is raised to 3; in the next line the start is held at 10 - 1 = 9 so that the
    // length survives.
    EXPECT_EQ(move(5, 6, -4, 3, 10), 3) << "stops at the neighbour";
    EXPECT_EQ(move(5, 6, 9, 3, 10), 9) << "ends at hi";
    EXPECT_EQ(move(5, 6, 1.5, 3, 10), 6.5);
    // The range from 4 to 7 is 3 s long and the span 4 s, so no position fits. The start is
    // returned unchanged in either direction, not pushed to one of the bounds.
    EXPECT_EQ(move(3.5, 7.5, -2, 4, 7), 3.5) << "a gap shorter than the span keeps it";
    EXPECT_EQ(move(3.5, 7.5, 2, 4, 7), 3.5);
    // The last argument is the shortest length. An offset of 5 would put the start at 7, past the
    // end, so it stops at 4 - 0.6 = 3.4.
    EXPECT_EQ(resizeStart(2, 4, 5, 0, 0.6), 3.4);
    EXPECT_EQ(resizeStart(2, 4, -5, 1, 0.6), 1);
    // The start stays fixed here: 4 - 5 = -1 is raised to 2 + 1.0 = 3. A large positive offset is
    // limited by the upper bound instead.
    EXPECT_EQ(resizeEnd(2, 4, -5, 10, 1.0), 3);
    EXPECT_EQ(resizeEnd(2, 4, 9, 7, 1.0), 7);
    EXPECT_EQ(trimStart(0, -3, 10), 0);
    // The start keeps half a second before the trim end: 8 - 0.5 = 7.5.
    EXPECT_EQ(trimStart(0, 30, 8), 7.5);
    EXPECT_EQ(trimEnd(10, -30, 2, 10).stored, 2.5);
    // The end would go to 13 and is limited to the duration of 10. An end at the duration is
    // stored as no trim, while `time` still gives 10 for the playhead.
    EXPECT_EQ(trimEnd(8, 5, 0, 10).stored, std::nullopt);
    EXPECT_EQ(trimEnd(8, 5, 0, 10).time, 10);
    // An end within a few milliseconds of the duration also counts as untrimmed: 9.995 is dropped,
    // 9.98 is kept.
    EXPECT_EQ(trimEnd(10, -0.005, 0, 10).stored, std::nullopt);
    EXPECT_EQ(trimEnd(10, -0.02, 0, 10).stored, 9.98);
}

TEST(TimelineBlockTest, TitlesUseTheCLocale) {
    const QLocale before;
    // German writes a decimal comma, so a title formatted with the default locale would read
    // "1,5×" and fail. The default applies to the whole process and is put back at the end for the
    // tests that follow.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(TimelineBlock::rateTitle(2), "2×");
    EXPECT_EQ(TimelineBlock::rateTitle(1.5), "1.5×");
    EXPECT_EQ(TimelineBlock::zoomTitle(1.8, false), "1.8×");
    // Zoom titles keep one decimal even for whole numbers, whereas a rate of 2 is shown without
    // it.
    EXPECT_EQ(TimelineBlock::zoomTitle(2, true), "Loupe 2.0×");
    QLocale::setDefault(before);
}

// --- The widget. A 10 s recording on a 2076-point view: the lanes are 2000 points wide,
// 200 points a second, so one point is 5 ms.

class StudioTimelineTest : public StudioModelTest {
protected:
    static constexpr int kWidth = 2076;

    // A model of `duration` seconds whose seeks move its playhead, and its timeline.
    void open(const StudioSettings& settings, double duration = 10, bool camera = false,
              std::shared_ptr<const CursorTrack> track = {}) {
        // The old timeline refers to the old model, so it has to go before the model is replaced.
        // This lets a test call `open` more than once.
        timeline.reset();
        StudioModel::Recording recording;
        recording.source = source();
        recording.duration = duration;
        recording.sourceSize = QSizeF(320, 180);
        recording.track = std::move(track);
        recording.hasCamera = camera;
        model = std::make_unique<StudioModel>(recording, settings, media, chooser, *own.defaults,
                                              own.pictures, own.windows);
        // Stands in for the player: it records the seek and then moves the playhead there. `seeks`
        // therefore holds only what was asked for through the model's seek callback, not direct
        // calls to `setCurrentTime`.
        model->setOnSeek([this](double t) {
            seeks.push_back(t);
            model->setCurrentTime(t);
        });
        model->setOnRebuild([this](bool movie) { rebuilds.push_back(movie); });
        timeline = std::make_unique<StudioTimeline>(*model);
        timeline->resize(kWidth, timeline->height());
        timeline->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(timeline.get()));
    }

    // Rounds to a whole point, so the time under the pointer can be off by half a point, or 2.5 ms
    // at 200 points a second.
    QPoint at(double t, double y) const { return QPointF(timeline->axis().x(t), y).toPoint(); }
    static int middle(Kind kind) {
        return int(TimelineBlock::laneTop(kind) + TimelineBlock::laneHeight(kind) / 2);
    }
    // Looks the block up afresh on each call, so after a drag it gives the new place. An id
    // without a block gives an empty rectangle.
    QRectF rectOf(const QUuid& id) const {
        for (const TimelineBlock& b : timeline->blocks())
            if (b.id == id)
                return timeline->blockRect(b);
        return {};
    }

    // Presses at `from`, moves through each of `steps` (offsets from `from`) and lets go.
    void drag(QPoint from, const QList<QPoint>& steps, const std::function<void()>& each = {}) {
        // Offsets count from the press, not from the previous step: 200 then 400 means 1 s and
        // then 2 s away from the start.
        QTest::mousePress(timeline.get(), Qt::LeftButton, {}, from);
        for (const QPoint step : steps) {
            QTest::mouseMove(timeline.get(), from + step);
            if (each)
                each();
        }
        // For an empty list the index is -1, and `QList::value` then returns a default point, so
        // the release happens where the press was.
        QTest::mouseRelease(timeline.get(), Qt::LeftButton, {},
                            from + steps.value(steps.size() - 1));
    }

    // As a member of the derived class it is destroyed before the inherited model it refers to.
    std::unique_ptr<StudioTimeline> timeline;
};

using StudioSpans::clip;
using StudioSpans::effect;
using StudioSpans::zoom;

CameraSpan cameraSpan(double start, double end) {
    return StudioSpans::camera(start, end);
}

TEST_F(StudioTimelineTest, APressOnEmptyTimeSeeksAndClearsTheSelection) {
    StudioSettings s;
    s.setSegments({zoom(1, 2)});
    open(s);
    const QUuid id = s.segments().first().id;
    const struct {
        QPoint press;
        double time;
    } cases[] = {
        {QPoint(10, 40), 0},                     // the label column
        {QPoint(kWidth - 5, 70), 10},            // right of the lanes
        {at(3, 70), 3},                          // an empty part of a lane
        {at(6, 16), 6},                          // the ruler
        {at(5, TimelineGeometry::kFxY + 30), 5}, // under the lanes
    };
    for (const auto& c : cases) {
        // Selected again for every case, so each press has to clear the selection itself.
        model->setSelection(StudioModel::Selection{Kind::zoom, id});
        seeks.clear();
        QTest::mousePress(timeline.get(), Qt::LeftButton, {}, c.press);
        EXPECT_FALSE(model->selection()) << c.press.x();
        ASSERT_EQ(seeks.size(), 1u) << "at the press, without a move";
        EXPECT_NEAR(seeks.front(), c.time, 0.003) << c.press.x();
        QTest::mouseRelease(timeline.get(), Qt::LeftButton, {}, c.press);
    }
    // Dragging keeps seeking under the pointer.
    seeks.clear();
    // The press seeks to 2 s by itself, then each 200 points add one second.
    drag(at(2, 40), {QPoint(200, 0), QPoint(400, 0)});
    EXPECT_EQ(seeks, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(model->currentTime(), 4);
}

TEST_F(StudioTimelineTest, TrimHandlesStopHalfASecondApartAndTakeThePlayhead) {
    open({});
    const QPoint start = timeline->trimHandle(true).center().toPoint();
    QTest::mouseMove(timeline.get(), start);
    EXPECT_EQ(timeline->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(timeline.get(), at(5, 40));
    EXPECT_EQ(timeline->cursor().shape(), Qt::ArrowCursor);
    // The handles are not centred on their times: the start handle begins 4 points left of 0 s,
    // the end handle 12 points left of 10 s. Drags from a handle's centre still give exact times
    // below because only the distance moved counts.
    EXPECT_EQ(timeline->trimHandle(true).left(), 62 - 4);
    EXPECT_EQ(timeline->trimHandle(false).left(), 2062 - 12);

    // A press alone changes nothing and does not scrub.
    QTest::mousePress(timeline.get(), Qt::LeftButton, {}, start);
    QTest::mouseRelease(timeline.get(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(seeks.empty());

    // The three steps ask for -0.2 s, 1 s and 20 s. Each is worked out from the trim start at the
    // press, so the first step, stopped at 0, does not shift the later ones.
    drag(start, {QPoint(-40, 0), QPoint(200, 0), QPoint(4000, 0)});
    EXPECT_EQ(seeks, (std::vector<double>{0, 1, 9.5}));
    EXPECT_EQ(model->settings().trimStart(), 9.5) << "stops 0.5 s before the end";
    EXPECT_FALSE(timeline->trimOrigin());

    StudioSettings s = model->settings();
    s.setTrimStart(2);
    s.setTrimEnd(8);
    model->setSettings(s);
    seeks.clear();
    // The limit now follows the trim end at 8 s, not the end of the recording.
    drag(timeline->trimHandle(true).center().toPoint(), {QPoint(4000, 0)});
    EXPECT_EQ(model->settings().trimStart(), 7.5);
    s.setTrimStart(2);
    model->setSettings(s);

    seeks.clear();
    const QPoint end = timeline->trimHandle(false).center().toPoint();
    // The trim end starts at 8 s. 20 points add 0.1 s, 399 points add 1.995 s and 400 points add 2
    // s; the lambda checks after each move that the playhead has already followed.
    drag(end, {QPoint(-4000, 0), QPoint(20, 0), QPoint(399, 0), QPoint(400, 0)},
         [&] { EXPECT_EQ(model->currentTime(), seeks.back()) << "every step"; });
    // 2.5 at the start's limit; 8.1; 9.995 and 10 both mean no trim end.
    ASSERT_EQ(seeks.size(), 4u);
    EXPECT_EQ(seeks[0], 2.5);
    EXPECT_DOUBLE_EQ(seeks[1], 8.1);
    EXPECT_DOUBLE_EQ(seeks[2], 9.995);
    EXPECT_EQ(seeks[3], 10);
    EXPECT_EQ(model->settings().trimEnd(), std::nullopt);
}

TEST_F(StudioTimelineTest, ClipEditsStopAtTheirNeighboursZoomsAndEffectsPassOver) {
    StudioSettings s;
    s.setClipEdits({clip(2, 3), clip(5, 6), clip(8, 9)});
    s.setSegments({zoom(1, 3), zoom(4, 6)});
    s.setEffects({effect(1, 2), effect(4, 5)});
    open(s);
    const QUuid middleClip = s.clipEdits()[1].id;

    // The first step passes the distance needed to start a move. The second asks for 5 s to the
    // left, which would put the start at 0, but the clip before it ends at 3.
    drag(rectOf(middleClip).center().toPoint(), {QPoint(-3, 0), QPoint(-1000, 0)});
    EXPECT_EQ(model->settings().clipEdits()[1].start, 3) << "touches the previous one";
    EXPECT_EQ(model->settings().clipEdits()[1].end, 4);
    drag(rectOf(middleClip).center().toPoint(), {QPoint(1000, 0)});
    EXPECT_EQ(model->settings().clipEdits()[1].end, 8) << "touches the next one";
    EXPECT_EQ(model->selection(), (StudioModel::Selection{Kind::clip, middleClip}));
    EXPECT_FALSE(timeline->dragOrigin()) << "cleared when the drag ends";
    drag(rectOf(s.clipEdits()[0].id).center().toPoint(), {QPoint(-1000, 0)});
    EXPECT_EQ(model->settings().clipEdits()[0].start, 0);

    const QUuid secondZoom = s.segments()[1].id;
    // 600 points are 3 s, so 4 becomes 1. Clip edits would have stopped at the neighbour; zooms
    // may overlap.
    drag(rectOf(secondZoom).center().toPoint(), {QPoint(-600, 0)});
    EXPECT_EQ(model->settings().segments()[1].start, 1) << "over the first zoom";
    // Both zooms now cover 1 to 3 s, so this drag also needs the press to pick the second one
    // where they lie on top of each other.
    drag(rectOf(secondZoom).center().toPoint(), {QPoint(-600, 0)});
    EXPECT_EQ(model->settings().segments()[1].start, 0);
    EXPECT_EQ(model->settings().segments()[1].end, 2);
    drag(rectOf(s.effects()[0].id).center().toPoint(), {QPoint(3000, 0)});
    EXPECT_EQ(model->settings().effects()[0].start, 9) << "over the other effect to the end";
    EXPECT_EQ(model->settings().effects()[0].end, 10);
    // The effect now starts after its neighbour but keeps index 0, so indexes taken before a drag
    // still lead to the same item.
    EXPECT_EQ(model->settings().effects()[0].id, s.effects()[0].id) << "the list keeps its order";
}

TEST_F(StudioTimelineTest, ASpanWiderThanItsGapStaysWhereItIs) {
    StudioSettings s;
    // The outer clips leave free only 4 to 7 s, while the middle one is 4 s long and already
    // overlaps both.
    s.setClipEdits({clip(2, 4), clip(3.5, 7.5), clip(7, 9)});
    open(s);
    const QList<ClipEdit> before = model->settings().clipEdits();
    for (const int dx : {-600, 600}) {
        const QRectF r = rectOf(s.clipEdits()[1].id);
        drag(QPoint(int(r.center().x()), int(r.center().y())), {QPoint(dx, 0)});
        EXPECT_EQ(model->settings().clipEdits(), before) << dx;
    }
}

TEST_F(StudioTimelineTest, ResizingKeepsEachKindsShortestLength) {
    StudioSettings s;
    s.setClipEdits({clip(2, 4)});
    s.setSegments({zoom(2, 4)});
    s.setEffects({effect(2, 4)});
    s.setCameraSpans({cameraSpan(2, 4), cameraSpan(6, 8)});
    open(s, 10, true);
    // Three points inside the edge, where a press takes the edge and not the whole block. The
    // rectangle is read again for each drag, since earlier drags move the edges.
    const auto leading = [&](const QUuid& id) {
        const QRectF r = rectOf(id);
        return QPoint(int(r.left()) + 3, int(r.center().y()));
    };
    const auto trailing = [&](const QUuid& id) {
        const QRectF r = rectOf(id);
        return QPoint(int(r.right()) - 3, int(r.center().y()));
    };
    drag(leading(s.segments()[0].id), {QPoint(1000, 0)});
    EXPECT_DOUBLE_EQ(model->settings().segments()[0].start, 3.4) << "0.6 s left";
    EXPECT_EQ(model->settings().segments()[0].end, 4);
    // The end would pass the start at 2 and stops 0.3 s after it. The effect below has the same
    // shortest length, measured from its end: 4 - 0.3 = 3.7.
    drag(trailing(s.clipEdits()[0].id), {QPoint(-1000, 0)});
    EXPECT_DOUBLE_EQ(model->settings().clipEdits()[0].end, 2.3);
    drag(leading(s.effects()[0].id), {QPoint(1000, 0)});
    EXPECT_DOUBLE_EQ(model->settings().effects()[0].start, 3.7);
    drag(trailing(s.cameraSpans()[0].id), {QPoint(-1000, 0)});
    EXPECT_EQ(model->settings().cameraSpans()[0].end, 3) << "a camera span keeps 1 s";
    drag(trailing(s.cameraSpans()[0].id), {QPoint(1000, 0)});
    EXPECT_EQ(model->settings().cameraSpans()[0].end, 6) << "stops at the next camera span";
    // The first span now ends at 6, exactly where this one starts, so there is no room to the left
    // and the edge stays.
    drag(leading(s.cameraSpans()[1].id), {QPoint(-1000, 0)});
    EXPECT_EQ(model->settings().cameraSpans()[1].start, 6);
    // An edge takes its drag after one point.
    drag(trailing(s.effects()[0].id), {QPoint(1, 0)});
    EXPECT_DOUBLE_EQ(model->settings().effects()[0].end, 4.005);
}

TEST_F(StudioTimelineTest, APressThatMovesUnderTwoPointsOnlySelects) {
    StudioSettings s;
    s.setSegments({zoom(2, 5)});
    open(s);
    const QUuid id = s.segments().first().id;
    // One point each way is about 1.4 points in a straight line, below the 2 points that start a
    // move. The 2-point drag further down does move the zoom, by 10 ms.
    drag(rectOf(id).center().toPoint(), {QPoint(1, 1)});
    EXPECT_EQ(model->selection(), (StudioModel::Selection{Kind::zoom, id}));
    EXPECT_EQ(model->settings().segments().first().start, 2);
    EXPECT_TRUE(seeks.empty());
    drag(rectOf(id).center().toPoint(), {QPoint(2, 0)});
    EXPECT_DOUBLE_EQ(model->settings().segments().first().start, 2.01);
}

TEST_F(StudioTimelineTest, OnlyAnEffectDragBringsThePlayheadIn) {
    StudioSettings s;
    s.setClipEdits({clip(4, 6)});
    s.setSegments({zoom(4, 6)});
    s.setEffects({effect(4, 6), effect(7, 7.4)});
    s.setCameraSpans({cameraSpan(4, 6)});
    open(s, 10, true);
    for (const QUuid& id : {s.clipEdits()[0].id, s.segments()[0].id, s.cameraSpans()[0].id}) {
        // Puts the playhead outside every span without going through the seek callback, so any
        // entry in `seeks` comes from the timeline.
        model->setCurrentTime(1);
        drag(rectOf(id).center().toPoint(), {QPoint(10, 0)});
        EXPECT_TRUE(seeks.empty());
    }
    model->setCurrentTime(1);
    drag(rectOf(s.effects()[0].id).center().toPoint(), {QPoint(10, 0)});
    ASSERT_EQ(seeks.size(), 1u) << "once: later steps find the playhead inside";
    // 4.3 is 0.3 s after the effect's start before the move. Measured after the 10-point move it
    // would be 4.35, so the seek belongs to the press.
    EXPECT_DOUBLE_EQ(seeks[0], 4.3);
    seeks.clear();
    drag(rectOf(s.effects()[1].id).center().toPoint(), {QPoint(0, 0)});
    ASSERT_EQ(seeks.size(), 1u) << "a click selects, and the effect brings the playhead in";
    // The effect is only 0.4 s long, and the playhead goes to its middle.
    EXPECT_DOUBLE_EQ(seeks[0], 7.2);
}

TEST_F(StudioTimelineTest, TheCameraLaneSetsTheHeight) {
    StudioSettings s;
    s.setCameraSpans({cameraSpan(2, 4)});
    open(s, 10, false);
    EXPECT_EQ(timeline->height(), 150);
    EXPECT_EQ(timeline->axis().playhead(3).height(), 108);
    // The settings still contain a camera span; without a camera it simply gets no block. With
    // one, the lane adds 30 points to both the widget and the playhead.
    EXPECT_TRUE(timeline->blocks().isEmpty()) << "no camera lane";
    open(s, 10, true);
    EXPECT_EQ(timeline->height(), 180);
    EXPECT_EQ(timeline->axis().playhead(3).height(), 138);
    ASSERT_EQ(timeline->blocks().size(), 1);
    EXPECT_EQ(timeline->blockRect(timeline->blocks().first()).top(), 124);
}

TEST_F(StudioTimelineTest, BlocksShowTitlesWhenWideEnough) {
    StudioSettings s;
    s.setClipEdits(
        {clip(1, 2), clip(3, 4, ClipEdit::Kind::speed, 2), clip(5, 6, ClipEdit::Kind::speed, 1.5)});
    s.setSegments({zoom(1, 2, 1.8), zoom(3, 4, 2, true), zoom(5, 5.001)});
    open(s);
    QStringList titles;
    for (const TimelineBlock& b : timeline->blocks())
        titles << b.title;
    // Blocks come lane by lane, clip edits before zooms, and not in order of time. Even the very
    // short zoom has a title; whether it is drawn depends on the width.
    EXPECT_EQ(titles, (QStringList{"Cut", "2×", "1.5×", "1.8×", "Loupe 2.0×", "1.8×"}));
    EXPECT_EQ(timeline->blocks()[0].symbol, "scissors");
    EXPECT_EQ(timeline->blocks()[4].symbol, "magnifyingglass.circle");
    // One millisecond would be 0.2 points wide, so the least width of 8 applies.
    EXPECT_EQ(timeline->blockRect(timeline->blocks()[5]).width(), 8) << "never thinner";
    EXPECT_FALSE(StudioTimeline::showsTitle(44));
    EXPECT_TRUE(StudioTimeline::showsTitle(44.5));
}

TEST_F(StudioTimelineTest, APlayheadMoveRepaintsTwoStrips) {
    open(StudioSampleEdits::project(), StudioSampleEdits::kDuration, true,
         StudioSampleEdits::track());
    // Lets the paints from opening the window finish before the filter starts to record.
    QTest::qWait(50);
    struct Watch : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            // The event is only observed; returning true would keep the timeline from painting.
            return false;
        }
    } watch;
    timeline->installEventFilter(&watch);
    // Both moves happen before the event loop runs again, so their updates may be merged into one
    // paint.
    model->setCurrentTime(6);
    model->setCurrentTime(16);
    QTest::qWait(50);
    // The strips at 0, 6 and 16 s cover the old and new places of both moves. The checks ask that
    // something was painted and nothing outside these strips, not that every strip was painted.
    const QRegion expected = QRegion(timeline->playheadStrip(0)) + timeline->playheadStrip(6) +
                             timeline->playheadStrip(16);
    EXPECT_FALSE(watch.painted.isEmpty());
    EXPECT_TRUE((watch.painted - expected).isEmpty());
}

TEST_F(StudioTimelineTest, TheSampleProjectPaints) {
    open(StudioSampleEdits::project(), StudioSampleEdits::kDuration, true,
         StudioSampleEdits::track());
    timeline->resize(980, timeline->height());
    model->setCurrentTime(16);
    model->setSelection(StudioModel::Selection{Kind::clip, model->settings().clipEdits()[1].id});
    QImage image(timeline->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    timeline->render(&image);
    // STUDIO_SHOTS names a folder to keep the picture in.
    if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty())
        image.save(keep + "/studio-timeline-sample.png");
    // The trim shade darkens the lanes before 1.2 s; the playhead is drawn at 0.
    const TimelineGeometry g = timeline->axis();
    // 0.6 s lies in the middle of the trimmed part and 2.2 s one second after it. Both are read at
    // the same height, so the shade is compared on the same lane.
    const QColor shaded = image.pixelColor(int(g.x(0.6)), 40);
    const QColor open = image.pixelColor(int(g.x(2.2)), 40);
    EXPECT_LT(shaded.lightness(), open.lightness());
    EXPECT_EQ(timeline->blocks().size(), 2 + 2 + 3 + 3);
}

} // namespace
