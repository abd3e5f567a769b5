// The Studio timeline on an hour-long recording: a full paint into a 1280 × 180 image with
// 10, 100 and 1,000 spans in each lane, 10,000 clicks and 5,000 caption cues, against a
// QGraphicsScene that holds the same blocks, dots, bars, labels and ruler and renders them
// into the same image; and the area a playhead tick repaints against the whole timeline.
// Goals: at most 0.5 × the scene's time at every size; a tick repaints under 2 % of the
// widget.
#include "StudioBenchServices.h"
#include "design/DS.h"
#include "export/MediaExport.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioTimeline.h"
#include "support/TestDocumentServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// In seconds, like the times built from it. It is both the recording's duration and the length the
// spans, clicks and captions are spread over.
constexpr double kHour = 3600;
// Shared by the widget, the image, the scene rectangle and the divisor in tickShare, so both
// painters cover the same pixels.
constexpr QSize kSize(1280, 180);

// `n` spans in each lane, evenly over the hour, each half its slot long.
StudioSettings project(int n) {
    StudioSettings s;
    // With n = 10 a slot is 360 s and the spans run 0–180, 360–540 and so on; with n = 1000 a slot
    // is 3.6 s and a span 1.8 s. Spans of one lane therefore never touch.
    const double slot = kHour / n;
    QList<ClipEdit> clips;
    QList<ZoomSegment> zooms;
    QList<EffectSpan> effects;
    QList<CameraSpan> cameras;
    for (int i = 0; i < n; ++i) {
        const double start = i * slot;
        const double end = start + slot / 2;
        ClipEdit c;
        c.kind = i % 2 ? ClipEdit::Kind::speed : ClipEdit::Kind::cut;
        c.start = start;
        c.end = end;
        c.rate = 2;
        clips << c;
        ZoomSegment z;
        z.start = start;
        z.end = end;
        zooms << z;
        EffectSpan e;
        // Cycles through the first four effect kinds, so neighbouring effects differ.
        e.kind = EffectSpanKinds::allCases()[size_t(i % 4)];
        e.start = start;
        e.end = end;
        e.width = e.height = 0.2;
        effects << e;
        CameraSpan k;
        k.start = start;
        k.end = end;
        k.layout = CameraLayout::side;
        cameras << k;
    }
    s.setClipEdits(clips);
    s.setSegments(zooms);
    s.setEffects(effects);
    s.setCameraSpans(cameras);
    // The number of cues does not follow n: captions, like clicks, are a fixed load at every size.
    s.setCaptions(evenCaptions(5000, kHour, 0.5, QStringLiteral("cue")));
    s.setTrimStart(60);
    // fillScene dereferences the trim end without a check, so it must be set here.
    s.setTrimEnd(kHour - 60);
    return s;
}

std::shared_ptr<const CursorTrack> clicks() {
    auto track = std::make_shared<CursorTrack>();
    track->region = QRectF(0, 0, 1920, 1080);
    // One click every 0.36 s, shifted by 0.13 s; the last falls at 3599.77 s, still inside the
    // hour.
    for (int i = 0; i < 10000; ++i)
        track->clicks.append({i * kHour / 10000 + 0.13, 0.5, 0.5});
    return track;
}

// The same picture as items of a graphics scene, which is what a timeline built from
// ready-made items would draw.
void fillScene(QGraphicsScene& scene, const StudioTimeline& timeline, const StudioModel& model) {
    // Taken from the timeline itself, so the items land on the same x positions. The timeline must
    // have its final size before this call.
    const TimelineGeometry g = timeline.axis();
    scene.setSceneRect(0, 0, kSize.width(), kSize.height());
    scene.setBackgroundBrush(QColor(40, 40, 42));
    const QFont small = DS::systemFont(9);
    for (const double t : TimelineGeometry::ticks(g.duration)) {
        scene.addRect(QRectF(g.x(t), 10, 1, 7), Qt::NoPen, QColor(255, 255, 255, 39));
        auto* label = scene.addSimpleText(MediaExport::durationString(t), small);
        label->setBrush(QColor(255, 255, 255, 140));
        label->setPos(g.x(t) + 3, 6);
    }
    const QFont laneFont = DS::systemFont(10.5, QFont::DemiBold);
    // Each row is a lane's name, top and height. The lanes start at x = 62 and the names are
    // right-aligned to end at x = 50.
    for (const auto& [name, y, h] :
         {std::tuple{"Clip", 28.0, 24.0}, std::tuple{"Zoom", 58.0, 30.0},
          std::tuple{"Effects", 94.0, 24.0}, std::tuple{"Camera", 124.0, 24.0}}) {
        auto* label = scene.addSimpleText(QString::fromLatin1(name), laneFont);
        label->setBrush(DS::Graphite::g400);
        label->setPos(50 - label->boundingRect().width(), y + (h - 13) / 2);
        scene.addPath(DS::continuousRoundedRect(QRectF(62, y, g.laneWidth(), h), 7), Qt::NoPen,
                      QColor(255, 255, 255, 13));
    }
    const QFont title = DS::systemFont(10, QFont::DemiBold);
    // Blocks, rectangles and colours are asked of the timeline, so the scene cannot drift from
    // what the widget shows. The items stay at position (0, 0), which lets the gradient use the
    // same coordinates as the path.
    for (const TimelineBlock& b : timeline.blocks()) {
        const QRectF r = timeline.blockRect(b);
        QLinearGradient fill(r.left(), 0, r.right(), 0);
        fill.setColorAt(0, b.leading);
        fill.setColorAt(1, b.trailing);
        auto* item = scene.addPath(DS::continuousRoundedRect(r, 6), Qt::NoPen, fill);
        item->setOpacity(0.78);
        // The timeline's own rule decides which blocks get a label, so the scene carries no text
        // the widget would leave out.
        if (StudioTimeline::showsTitle(r.width())) {
            auto* text = scene.addSimpleText(b.title, title);
            text->setBrush(Qt::white);
            text->setPos(r.left() + 6, r.top() + 5);
        }
    }
    for (const CursorTrack::Click& c : model.track()->clicks)
        scene.addEllipse(QRectF(g.x(c.t) - 2.5, g.bottom() + 6, 5, 5), Qt::NoPen,
                         QColor(255, 159, 10));
    // A cue bar is at least 2 px wide: an hour over 1280 px is about 2.8 s a pixel, so a short cue
    // would otherwise all but vanish.
    for (const CaptionCue& cue : model.settings().captions())
        scene.addRect(QRectF(g.x(cue.start), g.bottom() + 15,
                             std::max(2.0, g.x(cue.end) - g.x(cue.start)), 3),
                      Qt::NoPen, QColor(255, 255, 255, 89));
    const StudioSettings& s = model.settings();
    // Dims the lanes before the trim start; the next rectangle dims from the trim end to the right
    // edge of the lanes.
    scene.addRect(QRectF(62, 28, g.x(s.trimStart()) - 62, g.bottom() - 28), Qt::NoPen,
                  QColor(0, 0, 0, 128));
    scene.addRect(
        QRectF(g.x(*s.trimEnd()), 28, 62 + g.laneWidth() - g.x(*s.trimEnd()), g.bottom() - 28),
        Qt::NoPen, QColor(0, 0, 0, 128));
    for (const bool leading : {true, false}) {
        const QRectF frame = timeline.trimHandle(leading);
        scene.addPath(DS::continuousRoundedRect(
                          QRectF(frame.center().x() - 3, frame.top(), 6, frame.height()), 2.5),
                      Qt::NoPen, DS::warning);
    }
    // Drawn once at the model's current time, so the time must be set before the scene is filled.
    scene.addRect(g.playhead(model.currentTime()), Qt::NoPen, QColor(10, 132, 255));
}

// Everything one span count needs, for both painters. The services are declared before the model
// and the model before the timeline: members are destroyed in reverse order, so each goes before
// what it was built on.
struct Fixture {
    TestDocumentServices own;
    NoMedia media;
    NoChooser chooser;
    std::unique_ptr<StudioModel> model;
    std::unique_ptr<StudioTimeline> timeline;
    QGraphicsScene scene;
    QImage image{kSize, QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(int n) {
        StudioModel::Recording recording;
        recording.source = QStringLiteral("/nonexistent/bench.mp4");
        recording.duration = kHour;
        recording.sourceSize = QSizeF(1920, 1080);
        recording.track = clicks();
        recording.hasCamera = true;
        model = std::make_unique<StudioModel>(recording, project(n), media, chooser, *own.defaults,
                                              own.pictures, own.windows);
        model->setCurrentTime(kHour / 3);
        timeline = std::make_unique<StudioTimeline>(*model);
        // Size and current time are set before fillScene, which copies positions from the timeline
        // and the playhead from the model.
        timeline->resize(kSize);
        fillScene(scene, *timeline, *model);
    }
};

std::map<int, std::unique_ptr<Fixture>>& fixtures() {
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

// Builds the fixture on first use, outside any timed section, and then shares it between both
// paint benchmarks and tickShare. The reference stays valid until main clears the map.
Fixture& fixture(int n) {
    auto& f = fixtures()[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

// Mean milliseconds per paint, keyed by span count. The library may call a benchmark several times
// with growing iteration counts; each call overwrites the entry, so the last one stands.
std::map<int, double> timelineMs, sceneMs;

// Returns milliseconds; the benchmarks divide by 1000 because SetIterationTime takes seconds.
double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void BM_TimelinePaint(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const double ms = timed([&] {
            // Clearing the image is inside the timed work here and in BM_ScenePaint, so it costs
            // both sides the same.
            f.image.fill(Qt::black);
            f.timeline->render(&f.image);
        });
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    timelineMs[int(state.range(0))] = total / double(state.iterations());
}

void BM_ScenePaint(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const double ms = timed([&] {
            f.image.fill(Qt::black);
            // The painter ends with the lambda, so finishing the painting is timed too.
            QPainter p(&f.image);
            p.setRenderHint(QPainter::Antialiasing);
            // Source and target rectangles are equal, so the scene is drawn 1:1 without scaling.
            f.scene.render(&p, QRectF(QPointF(), kSize), QRectF(QPointF(), kSize));
        });
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    sceneMs[int(state.range(0))] = total / double(state.iterations());
}

// Manual time makes the library use the values given to SetIterationTime. Both benchmarks need the
// same arguments, since main pairs their results by span count.
BENCHMARK(BM_TimelinePaint)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScenePaint)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Collects the area of every paint of the shown timeline.
class PaintedArea : public QObject {
public:
    qint64 area = 0;
    // The rectangles of a region do not overlap, so their areas add up to the exact painted area.
    // Returning false lets the widget go on to paint itself.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                area += qint64(r.width()) * r.height();
        return false;
    }
};

// The share of the widget that 100 playhead ticks of one frame each repaint, on average.
double tickShare() {
    // The densest fixture; it is built here if no benchmark has made it yet.
    Fixture& f = fixture(1000);
    f.timeline->show();
    if (!QTest::qWaitForWindowExposed(f.timeline.get()))
        std::fprintf(stderr, "the timeline was not shown\n");
    // Lets the first full paint happen before counting starts. Counted in, that one paint would
    // add a whole widget over 100 ticks, a full percentage point.
    QApplication::processEvents();
    PaintedArea painted;
    f.timeline->installEventFilter(&painted);
    const int ticks = 100;
    for (int i = 0; i < ticks; ++i) {
        f.model->setCurrentTime(f.model->currentTime() + 1.0 / 30);
        // Handles events after every tick; otherwise the updates of several ticks could merge into
        // one paint and hide part of the area.
        QApplication::processEvents();
    }
    f.timeline->removeEventFilter(&painted);
    f.timeline->hide();
    // Average area per tick over the widget's 230,400 px: 4,608 px a tick would give 0.02, the 2 %
    // of the goal.
    return double(painted.area) / ticks / (double(kSize.width()) * kSize.height());
}

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    // Must be set before the QApplication is made, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the benchmarks because it moves the playhead of the shared 1000-span model.
    const double share = tickShare();
    double worst = 0;
    for (const auto& [n, ms] : timelineMs) {
        // If a filter left out the scene benchmark, sceneMs[n] is created as 0; the lower bound
        // avoids a division by zero, but the ratio is then huge and means nothing.
        const double ratio = ms / std::max(sceneMs[n], 1e-9);
        worst = std::max(worst, ratio);
        std::printf("%d spans a lane: timeline %.2f ms, scene %.2f ms, ratio %.2f\n", n, ms,
                    sceneMs[n], ratio);
    }
    // The fixtures hold widgets, which must be destroyed while the QApplication still exists; the
    // static map itself would outlive it.
    fixtures().clear();
    std::printf("full paint: worst ratio timeline/scene %.2f (goal <= 0.5); a playhead tick "
                "repaints %.2f %% of the timeline (goal < 2 %%)\n",
                worst, share * 100);
    return 0;
}
