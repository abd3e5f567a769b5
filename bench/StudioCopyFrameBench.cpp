// Two things a Studio user waits for, each beside what they would use instead, in one run:
//
// 1. Copy Frame of a paused 1080p project with a zoom, motion blur and two area effects, from
//    the click until the PNG is on the clipboard, against taking the same frame out of the
//    exported movie with `ffmpeg -ss t -i out.mp4 -frames:v 1 f.png`. Goal: at most 0.5× the
//    ffmpeg time.
// 2. The transcript editor opening on 10,000 words until its first paint, against a
//    QTextEdit showing the same text at the same size. Goal: within 100 ms of it.
//
// Offscreen, no display needed. Run by hand:
//   build/bench/StudioCopyFrameBench
#include "BenchProcesses.h"
#include "StudioBenchServices.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioExportActions.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayer.h"
#include "studio/window/TranscriptEditor.h"
#include "support/TestDocumentServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kSeconds = 10;
constexpr double kFrameAt = 5.2;
constexpr int kRuns = 9;
constexpr int kWords = 10000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

StudioSettings project() {
    StudioSettings settings; // landscape 1080p, gradient background, shadow, rounded corners
    ZoomSegment zoom;
    zoom.start = 1;
    zoom.end = 9;
    zoom.scale = 2;
    zoom.follow = false;
    zoom.focusX = 0.6;
    zoom.focusY = 0.4;
    settings.setSegments({zoom});
    settings.setMotionBlur(0.5);
    EffectSpan blur;
    blur.kind = EffectSpan::Kind::blur;
    blur.start = 0;
    blur.end = kSeconds;
    blur.x = 0.1;
    blur.y = 0.1;
    blur.width = 0.3;
    blur.height = 0.2;
    blur.strength = 0.7;
    EffectSpan pixelate = blur;
    pixelate.id = QUuid::createUuid();
    pixelate.kind = EffectSpan::Kind::pixelate;
    pixelate.x = 0.55;
    pixelate.y = 0.6;
    settings.setEffects({blur, pixelate});
    return settings;
}

QList<Captions::Word> manyWords() {
    static const QStringList pool{"so",   "today", "we",        "are",    "going", "to",   "look",
                                  "at",   "the",   "new",       "studio", "and",   "how",  "it",
                                  "cuts", "your",  "recording", "by",     "its",   "words"};
    QList<Captions::Word> words;
    double t = 0;
    for (int i = 0; i < kWords; ++i) {
        words.append({pool[i % pool.size()], t, t + 0.25});
        t += 0.32;
    }
    return words;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    NoMedia media;
    NoChooser chooser;

    const QString movie = dir.filePath("recording.mp4");
    if (!BenchProcesses::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10",
                                 "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                 movie}))
        return 1;

    // --- Copy Frame against ffmpeg on the exported movie.
    const StudioSettings settings = project();
    TestDocumentServices own;
    StudioModel model({movie, kSeconds, QSizeF(1920, 1080), 30, nullptr, false}, settings, media,
                      chooser, *own.defaults, own.pictures, own.windows);
    MediaProbeCache probes;
    auto built = std::make_shared<const StudioComposer::Result>(
        StudioComposer::build(movie, settings, kSeconds, {}, std::nullopt, probes));
    const std::shared_ptr<const StudioRenderer> renderer = model.makeRenderer().result();
    StudioPlayer player(false);
    player.replaceItem(
        std::make_shared<const StudioFramePlan>(StudioExport::composition(built, renderer)));
    player.seek(kFrameAt);
    player.waitForFrame(30000);
    StudioExportActions actions(model, player, chooser);

    std::vector<double> ours;
    for (int i = 0; i < kRuns; ++i) {
        int done = 0;
        const QMetaObject::Connection c = QObject::connect(
            &actions, &StudioExportActions::frameCopyFinished, [&done] { ++done; });
        QElapsedTimer timer;
        timer.start();
        actions.copyFrame();
        if (!QTest::qWaitFor([&] { return done > 0; }, 30000)) {
            std::fprintf(stderr, "Copy Frame did not finish\n");
            return 1;
        }
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(c);
    }

    const QString exported = dir.filePath("out.mp4");
    StudioExport::exportMovieBlocking(movie, renderer, false, exported, {});
    const QString frame = dir.filePath("f.png");
    const double ffmpegMs = BenchProcesses::medianMs(kRuns, [&] {
        return BenchProcesses::run("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(kFrameAt),
                                              "-i", exported, "-frames:v", "1", frame});
    });

    // --- The transcript editor's first paint against a QTextEdit of the same text.
    StudioSettings transcribed = settings;
    transcribed.setTranscript(manyWords());
    model.setSettings(transcribed);
    QString text;
    for (const Captions::Word& word : transcribed.transcript())
        text += word.text + u' ';
    std::vector<double> editorMs, textEditMs;
    for (int i = 0; i < kRuns; ++i) {
        QImage canvas(TranscriptEditor::kSide, TranscriptEditor::kSide,
                      QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        timer.start();
        {
            TranscriptEditor editor(model);
            editor.render(&canvas);
        }
        editorMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        {
            QTextEdit edit;
            edit.resize(TranscriptEditor::kSide, TranscriptEditor::kSide);
            edit.setPlainText(text);
            edit.render(&canvas);
        }
        textEditMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double copyMs = median(ours);
    const double editor = median(editorMs);
    const double textEdit = median(textEditMs);
    std::printf("Copy Frame, paused 1080p project, zoom 2x + motion blur + blur + pixelate, to "
                "the clipboard as PNG: median %.1f ms (%d runs)\n",
                copyMs, kRuns);
    std::printf("ffmpeg -ss %.1f -i out.mp4 -frames:v 1 f.png on the exported movie: median "
                "%.1f ms\n",
                kFrameAt, ffmpegMs);
    std::printf("Transcript editor, %d words, first paint: median %.1f ms; QTextEdit, same text: "
                "%.1f ms; difference %+.1f ms (goal within 100 ms)\n",
                kWords, editor, textEdit, editor - textEdit);
    std::printf("ratio copy frame / ffmpeg: %.2f (goal <= 0.5); transcript editor / QTextEdit: "
                "%.2f\n",
                copyMs / ffmpegMs, editor / textEdit);
    return 0;
}
