// The Studio inspector on an hour-long project with 5,000 caption cues and a 10,000-word
// transcript: one step of the "Default zoom" slider end to end (the settings copy and
// comparison, the edit-timeline rebuild, every bound row following the change, and a full
// paint of the inspector and of the timeline), against rebuilding the whole inspector once
// and painting it, which is what redrawing the column from scratch on every change costs.
// Goal: a step at most 0.1 × the rebuild.
#include "StudioBenchServices.h"
#include "background/LabeledSlider.h"
#include "studio/CaptionCue.h"
#include "studio/StudioInspector.h"
#include "studio/StudioModel.h"
#include "studio/StudioTimeline.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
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
    QList<CaptionCue> cues;
    for (int i = 0; i < 5000; ++i) {
        CaptionCue cue;
        cue.start = i * kHour / 5000;
        cue.end = cue.start + 0.6;
        cue.text = QStringLiteral("a caption of a few words");
        cues << cue;
    }
    s.setCaptions(cues);
    static const QStringList pool{"so",  "today", "we",     "are", "going", "to", "look", "at",
                                  "the", "new",   "studio", "and", "how",   "it", "cuts"};
    QList<Captions::Word> words;
    for (int i = 0; i < 10000; ++i) {
        const double t = i * kHour / 10000;
        words.append({pool[i % pool.size()], t, t + 0.25});
    }
    s.setTranscript(words);
    return s;
}

struct Fixture {
    NoMedia media;
    NoChooser chooser;
    std::unique_ptr<StudioModel> model;
    std::unique_ptr<StudioTimeline> timeline;
    std::unique_ptr<StudioInspector> inspector;
    QSlider* slider = nullptr;
    QImage inspectorImage{kInspectorSize, QImage::Format_ARGB32_Premultiplied};
    QImage timelineImage{kTimelineSize, QImage::Format_ARGB32_Premultiplied};

    Fixture() {
        StudioModel::Recording recording;
        recording.source = QStringLiteral("/nonexistent/bench.mp4");
        recording.duration = kHour;
        recording.sourceSize = QSizeF(1920, 1080);
        model = std::make_unique<StudioModel>(recording, project(), media, chooser);
        model->setSavesProject(false);
        timeline = std::make_unique<StudioTimeline>(*model);
        timeline->resize(kTimelineSize);
        inspector = std::make_unique<StudioInspector>(*model, StudioActions{});
        inspector->resize(kInspectorSize);
        inspector->show();
        timeline->show();
        if (!QTest::qWaitForWindowExposed(inspector.get()))
            std::fprintf(stderr, "the inspector was not shown\n");
        slider = inspector->findChild<LabeledSlider*>(QStringLiteral("defaultZoom"))->slider();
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

double stepMs = 0, rebuildMs = 0;

double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void BM_SliderStep(benchmark::State& state) {
    Fixture& f = fixture();
    double total = 0;
    int direction = 1;
    for (auto _ : state) {
        // Back and forth across the range, one slider position a step.
        if (f.slider->value() >= f.slider->maximum() - 1 || f.slider->value() <= 1)
            direction = -direction;
        const int next = f.slider->value() + direction;
        const double ms = timed([&] {
            f.slider->setValue(next);
            f.inspector->render(&f.inspectorImage);
            f.timeline->render(&f.timelineImage);
        });
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    stepMs = total / double(state.iterations());
}

void BM_InspectorRebuild(benchmark::State& state) {
    Fixture& f = fixture();
    double total = 0;
    for (auto _ : state) {
        const double ms = timed([&] {
            StudioInspector rebuilt(*f.model, StudioActions{});
            rebuilt.resize(kInspectorSize);
            rebuilt.render(&f.inspectorImage);
        });
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    rebuildMs = total / double(state.iterations());
}

BENCHMARK(BM_SliderStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorRebuild)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    made().reset(); // its widgets go before the application
    std::printf("slider step %.3f ms, whole inspector rebuilt %.3f ms, ratio %.3f (goal <= 0.1)\n",
                stepMs, rebuildMs, stepMs / std::max(rebuildMs, 1e-9));
    return 0;
}
