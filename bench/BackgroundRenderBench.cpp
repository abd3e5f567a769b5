// Rendering a 3840 × 2160 capture (scale 2) on a padded gradient background with a soft
// shadow and rounded corners, against the floor of any such render: filling a canvas of the
// same size with the same gradient and drawing the capture into it without frame or shadow.
#include "BenchFixtures.h"
#include "background/BackgroundFill.h"
#include "background/BackgroundRenderer.h"
#include "support/TestDocumentServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Caches of the bench's own; the styles here draw gradients only.
const BackgroundPictures& pictures() {
    return testPictures();
}

BackgroundStyle style(double shadow) {
    BackgroundStyle s;
    s.fill = BackgroundStyle::Fill::preset(11);
    s.padding = 80;
    s.cornerRadius = 16;
    s.shadow = shadow;
    return s;
}

// The same canvas with the gradient and the capture alone.
QImage plainRender(const ScreenImage& image, const BackgroundStyle& s) {
    const BackgroundLayout layout =
        BackgroundRenderer::layout(QRectF(QPointF(0, 0), image.pointSize()), nullptr, s);
    QImage out((layout.canvasSize * image.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.scale(image.scale, image.scale);
    BackgroundFill::drawFill(p, s.fill, QRectF(QPointF(0, 0), layout.canvasSize), pictures());
    p.drawImage(layout.contentRect, image.image);
    return out;
}

void BM_RenderWithShadow(benchmark::State& state) {
    const ScreenImage image = BenchFixtures::retinaCapture();
    for (auto _ : state)
        benchmark::DoNotOptimize(BackgroundRenderer::render(image, style(0.6), pictures()));
}

void BM_RenderWithoutShadow(benchmark::State& state) {
    const ScreenImage image = BenchFixtures::retinaCapture();
    for (auto _ : state)
        benchmark::DoNotOptimize(BackgroundRenderer::render(image, style(0), pictures()));
}

void BM_PlainCanvas(benchmark::State& state) {
    const ScreenImage image = BenchFixtures::retinaCapture();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRender(image, style(0)));
}

BENCHMARK(BM_RenderWithShadow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenderWithoutShadow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainCanvas)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const ScreenImage image = BenchFixtures::retinaCapture();
    const double shaded = BenchFixtures::millisecondsOf(
        [&] { BackgroundRenderer::render(image, style(0.6), pictures()); }, 5);
    const double flat = BenchFixtures::millisecondsOf(
        [&] { BackgroundRenderer::render(image, style(0), pictures()); }, 5);
    const double floor = BenchFixtures::millisecondsOf([&] { plainRender(image, style(0)); }, 5);
    std::printf("render with shadow %.1f ms, without shadow %.1f ms, plain canvas %.1f ms; "
                "ratio shadow/plain %.2f, no-shadow/plain %.2f\n",
                shaded, flat, floor, shaded / floor, flat / floor);
    return 0;
}
