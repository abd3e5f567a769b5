// Flattening a 3840 × 2160 document with 50 marks (5 blurs and 5 pixelations among them),
// against the floor of any flattening: drawing the bare base into a new bitmap.
#include "BenchFixtures.h"
#include "annotate/document/AnnotateDocument.h"
#include "support/TestDocumentServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The defaults and background caches the bench's documents are handed.
TestDocumentServices& own() {
    // Built on the first call, which comes from a benchmark or from main after the environment and
    // QApplication exist; later calls share the same instance.
    static TestDocumentServices services;
    return services;
}

// A fresh document each time: the blurred and pixelated copies are made anew.
void BM_FlattenFirst(benchmark::State& state) {
    // The capture and the marks are built outside the loop, so filling the test pattern pixel by
    // pixel is not timed.
    const ScreenImage image = BenchFixtures::retinaCapture();
    const QList<Annotation> list = BenchFixtures::fiftyMarks();
    for (auto _ : state) {
        // Constructing the document and setting its marks count towards the time, along with the
        // flattening.
        AnnotateDocument doc(image, *own().defaults, own().pictures);
        doc.setAnnotations(list);
        benchmark::DoNotOptimize(doc.flattened());
    }
}

// The same document again: the effect images are cached.
void BM_FlattenAgain(benchmark::State& state) {
    AnnotateDocument doc(BenchFixtures::retinaCapture(), *own().defaults, own().pictures);
    doc.setAnnotations(BenchFixtures::fiftyMarks());
    // Fills the cache before timing starts; otherwise the first of the ten iterations would make
    // the effect images and raise the mean.
    doc.flattened();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.flattened());
}

void BM_DrawBaseOnly(benchmark::State& state) {
    const ScreenImage image = BenchFixtures::retinaCapture();
    for (auto _ : state) {
        QImage out(image.image.size(), QImage::Format_ARGB32_Premultiplied);
        // A QImage of a given size starts with uninitialised pixels, so the clearing is part of
        // the floor.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.drawImage(0, 0, image.image);
        painter.end();
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_FlattenFirst)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FlattenAgain)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DrawBaseOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    // Must come before QApplication, whose constructor picks the platform plugin; it replaces any
    // value from the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The summary takes its own timings, so it prints all three figures even when a benchmark
    // filter skips some of the runs above.
    const ScreenImage image = BenchFixtures::retinaCapture();
    const QList<Annotation> list = BenchFixtures::fiftyMarks();
    const double first = BenchFixtures::millisecondsOf(
        [&] {
            AnnotateDocument doc(image, *own().defaults, own().pictures);
            doc.setAnnotations(list);
            doc.flattened();
        },
        3);
    AnnotateDocument warm(image, *own().defaults, own().pictures);
    warm.setAnnotations(list);
    warm.flattened();
    const double again = BenchFixtures::millisecondsOf([&] { warm.flattened(); }, 5);
    const double floor = BenchFixtures::millisecondsOf(
        [&] {
            QImage out(image.image.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            // The temporary painter is destroyed at the end of this statement, which finishes the
            // painting while `out` still exists.
            QPainter(&out).drawImage(0, 0, image.image);
        },
        5);
    // Both ratios divide by the bare base: 60 ms first, 15 ms cached and 10 ms base print 6.00 and
    // 1.50.
    std::printf("first flatten %.1f ms, cached flatten %.1f ms, bare base %.1f ms; "
                "ratio first/base %.2f, cached/base %.2f\n",
                first, again, floor, first / floor, again / floor);
    return 0;
}
