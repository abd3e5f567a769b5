// The Studio inspector on an hour-long project with 5,000 caption cues and a 10,000-word
// transcript: one slider step end to end (the settings copy and comparison, the edit-timeline
// rebuild, every bound row following the change, and the repaints of the inspector and the
// timeline that the change asks for, as the event loop runs them), against rebuilding the
// whole inspector once and painting it, which is what redrawing the column from scratch on
// every change costs. Two sliders, a point of their track a step: "Default zoom" (a look the
// timeline does not draw) and the selected zoom's "Amount" (whenever its block's title, "Zoom
// 1.8×", changes, the timeline repaints its lanes).
// Goal: a step at most 0.1 × the rebuild.
#include "StudioBenchServices.h"
#include "background/LabeledSlider.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/StudioInspector.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioTimeline.h"
#include "support/TestDocumentServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr double kHour = 3600;
constexpr QSize kInspectorSize(300, 820);
constexpr QSize kTimelineSize(1280, 150);

StudioSettings project() {
    StudioSettings s;
    s.setCaptions(evenCaptions(5000, kHour, 0.6, QStringLiteral("a caption of a few words")));
    static const QStringList pool{"so",  "today", "we",     "are", "going", "to", "look", "at",
                                  "the", "new",   "studio", "and", "how",   "it", "cuts"};
    QList<Captions::Word> words;
    for (int i = 0; i < 10000; ++i) {
        const double t = i * kHour / 10000;
        words.append({pool[i % pool.size()], t, t + 0.25});
    }
    s.setTranscript(words);
    s.setBurnCaptions(true); // the timeline draws the cues
    ZoomSegment zoom;
    zoom.start = 600;
    zoom.end = 640;
    s.setSegments({zoom});
    return s;
}

struct Fixture {
    TestDocumentServices own;
    NoMedia media;
    NoChooser chooser;
    std::unique_ptr<StudioModel> model;
    std::unique_ptr<StudioTimeline> timeline;
    std::unique_ptr<StudioInspector> inspector;
    QSlider* slider = nullptr; // "Default zoom": the look, which the timeline does not draw
    QSlider* amount = nullptr; // the selected zoom's: its block's title changes

    Fixture() {
        StudioModel::Recording recording;
        recording.source = QStringLiteral("/nonexistent/bench.mp4");
        recording.duration = kHour;
        recording.sourceSize = QSizeF(1920, 1080);
        model = std::make_unique<StudioModel>(recording, project(), media, chooser, *own.defaults,
                                              own.pictures, own.windows);
        model->setSavesProject(false);
        timeline = std::make_unique<StudioTimeline>(*model);
        timeline->resize(kTimelineSize);
        inspector = std::make_unique<StudioInspector>(*model, StudioActions{});
        inspector->resize(kInspectorSize);
        inspector->show();
        timeline->show();
        if (!QTest::qWaitForWindowExposed(inspector.get()) ||
            !QTest::qWaitForWindowExposed(timeline.get()))
            std::fprintf(stderr, "the inspector or the timeline was not shown\n");
        slider = inspector->findChild<LabeledSlider*>(QStringLiteral("defaultZoom"))->slider();
        model->setSelection(StudioModel::Selection{StudioModel::Selection::Kind::zoom,
                                                   model->settings().segments().first().id});
        amount = inspector->findChild<LabeledSlider*>(QStringLiteral("amount"))->slider();
    }
};

std::unique_ptr<Fixture>& made() {
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture() {
    if (!made())
        made() = std::make_unique<Fixture>();
    return *made();
}

double lookStepMs = 0, spanStepMs = 0, rebuildMs = 0;

double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Handles the posted events, the repaints of what changed among them, as the window's event
// loop does before the next input event.
void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// Steps of `slider`, back and forth across its range; the mean time in `ms`.
void step(benchmark::State& state, QSlider* slider, double& ms) {
    double total = 0;
    int direction = 1;
    for (auto _ : state) {
        // One point of the slider's track a step, as a drag moves it.
        const int pixel = std::max(1, slider->maximum() / std::max(1, slider->width()));
        if (slider->value() + direction * pixel > slider->maximum() ||
            slider->value() + direction * pixel < slider->minimum())
            direction = -direction;
        const int next = slider->value() + direction * pixel;
        const double one = timed([&] {
            slider->setValue(next);
            settle();
        });
        total += one;
        state.SetIterationTime(one / 1000);
    }
    ms = total / double(state.iterations());
}

void BM_LookSliderStep(benchmark::State& state) {
    step(state, fixture().slider, lookStepMs);
}

void BM_SpanSliderStep(benchmark::State& state) {
    step(state, fixture().amount, spanStepMs);
}

void BM_InspectorRebuild(benchmark::State& state) {
    Fixture& f = fixture();
    double total = 0;
    for (auto _ : state) {
        const double ms = timed([&] {
            StudioInspector rebuilt(*f.model, StudioActions{});
            rebuilt.resize(kInspectorSize);
            rebuilt.show();
            settle();
        });
        settle(); // the closed window's leftovers, untimed
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    rebuildMs = total / double(state.iterations());
}

BENCHMARK(BM_LookSliderStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanSliderStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorRebuild)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    made().reset(); // its widgets go before the application
    std::printf("whole inspector rebuilt %.3f ms; a Default zoom step %.3f ms, ratio %.3f; a "
                "selected zoom's Amount step %.3f ms, ratio %.3f "
                "(goal <= 0.1)\n",
                rebuildMs, lookStepMs, lookStepMs / std::max(rebuildMs, 1e-9), spanStepMs,
                spanStepMs / std::max(rebuildMs, 1e-9));
    return 0;
}
