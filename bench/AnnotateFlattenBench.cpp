// Flattening a 3840 × 2160 document with 50 marks (5 blurs and 5 pixelations among them),
// against the floor of any flattening: drawing the bare base into a new bitmap.
#include "annotate/AnnotateDocument.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

ScreenImage base() {
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
    }
    return ScreenImage{image, 2};
}

QList<Annotation> marks() {
    const AnnotationTool tools[] = {AnnotationTool::arrow,   AnnotationTool::rectangle,
                                    AnnotationTool::ellipse, AnnotationTool::line,
                                    AnnotationTool::text,    AnnotationTool::counter,
                                    AnnotationTool::pencil,  AnnotationTool::highlighter,
                                    AnnotationTool::blur,    AnnotationTool::pixelate};
    QList<Annotation> out;
    for (int i = 0; i < 50; ++i) {
        Annotation a;
        a.tool = tools[i % 10];
        a.start = QPointF(40 + (i * 97) % 1700, 40 + (i * 53) % 900);
        a.end = a.start + QPointF(180, 120);
        a.points = {a.start, a.start + QPointF(60, 40), a.end};
        a.color = QColor(255, 69, 58);
        a.lineWidth = 4;
        a.text = QStringLiteral("Note %1").arg(i);
        a.textStyle = TextStyle::pill;
        a.number = i + 1;
        out.append(a);
    }
    return out;
}

// A fresh document each time: the blurred and pixelated copies are made anew.
void BM_FlattenFirst(benchmark::State& state) {
    const ScreenImage image = base();
    const QList<Annotation> list = marks();
    for (auto _ : state) {
        AnnotateDocument doc(image);
        doc.setAnnotations(list);
        benchmark::DoNotOptimize(doc.flattened());
    }
}

// The same document again: the effect images are cached.
void BM_FlattenAgain(benchmark::State& state) {
    AnnotateDocument doc(base());
    doc.setAnnotations(marks());
    doc.flattened();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.flattened());
}

void BM_DrawBaseOnly(benchmark::State& state) {
    const ScreenImage image = base();
    for (auto _ : state) {
        QImage out(image.image.size(), QImage::Format_ARGB32_Premultiplied);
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

double millisecondsOf(const std::function<void()>& work, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           runs;
}

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const ScreenImage image = base();
    const QList<Annotation> list = marks();
    const double first = millisecondsOf(
        [&] {
            AnnotateDocument doc(image);
            doc.setAnnotations(list);
            doc.flattened();
        },
        3);
    AnnotateDocument warm(image);
    warm.setAnnotations(list);
    warm.flattened();
    const double again = millisecondsOf([&] { warm.flattened(); }, 5);
    const double floor = millisecondsOf(
        [&] {
            QImage out(image.image.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter(&out).drawImage(0, 0, image.image);
        },
        5);
    std::printf("first flatten %.1f ms, cached flatten %.1f ms, bare base %.1f ms; "
                "ratio first/base %.2f, cached/base %.2f\n",
                first, again, floor, first / floor, again / floor);
    return 0;
}
