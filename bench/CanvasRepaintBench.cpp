// One repaint of the annotation canvas while a mark is dragged, on a 3840 × 2160 document
// with 50 marks (5 blurs and 5 pixelations among them), against a repaint of the whole
// canvas, which is what every drag step would cost without limiting the repaint to the
// area the drag changed. Goal: a drag repaint under 8 ms.
#include "BenchFixtures.h"
#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "support/TestDocumentServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Times every paint of the canvas by handling the paint event itself.
class PaintTimer : public QObject {
public:
    explicit PaintTimer(QWidget* w)
        : widget_(w) {
        w->installEventFilter(this);
    }
    int paints = 0;
    double lastMs = 0;
    QRect lastArea;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != widget_ || e->type() != QEvent::Paint)
            return false;
        lastArea = static_cast<QPaintEvent*>(e)->region().boundingRect();
        QElapsedTimer timer;
        timer.start();
        static_cast<QObject*>(widget_)->event(e);
        lastMs = timer.nsecsElapsed() / 1e6;
        ++paints;
        return true;
    }

private:
    QWidget* widget_;
};

struct Scene {
    TestDocumentServices own; // the document's defaults and background caches
    AnnotateDocument doc{BenchFixtures::retinaCapture(), *own.defaults, own.pictures};
    std::unique_ptr<AnnotateCanvasView> canvas;
    std::unique_ptr<PaintTimer> timer;
    QPoint grip;
    QRect dragArea;

    Scene() {
        doc.setAnnotations(BenchFixtures::fiftyMarks());
        doc.setTool(AnnotationTool::select);
        canvas = std::make_unique<AnnotateCanvasView>(doc);
        canvas->resize(1600, 1000);
        canvas->show();
        QTest::qWaitForWindowExposed(canvas.get());
        timer = std::make_unique<PaintTimer>(canvas.get());
        // The top edge of the second mark, a rectangle.
        const Annotation& r = doc.annotations()[1];
        grip = canvas->mapping().toView(QPointF(r.start.x() + 90, r.start.y())).toPoint();
        QTest::mousePress(canvas.get(), Qt::LeftButton, {}, grip);
        QApplication::processEvents();
    }
    ~Scene() { QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, grip); }

    // Moves the pointer by a few points and waits for the repaint; its time in ms.
    double dragStep(int i) {
        const int before = timer->paints;
        const QPoint to = grip + QPoint(i % 2 ? 6 : 0, i % 2 ? 3 : 0);
        QTest::mouseEvent(QTest::MouseMove, canvas.get(), Qt::NoButton, {}, to);
        while (timer->paints == before)
            QApplication::processEvents();
        dragArea = timer->lastArea;
        return timer->lastMs;
    }
    double fullRepaint() {
        canvas->repaint();
        return timer->lastMs;
    }
};

Scene* scene = nullptr;
double dragTotal = 0, fullTotal = 0;
int dragRuns = 0, fullRuns = 0;

void BM_DragRepaint(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const double ms = scene->dragStep(++i);
        dragTotal += ms;
        ++dragRuns;
        state.SetIterationTime(ms / 1000);
    }
}

void BM_FullRepaint(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = scene->fullRepaint();
        fullTotal += ms;
        ++fullRuns;
        state.SetIterationTime(ms / 1000);
    }
}

BENCHMARK(BM_DragRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    TestEnvironment env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Scene s;
    scene = &s;
    s.fullRepaint(); // the effect images and the page shadow are made once
    benchmark::RunSpecifiedBenchmarks();
    const double drag = dragTotal / std::max(dragRuns, 1);
    const double full = fullTotal / std::max(fullRuns, 1);
    std::printf("drag repaint %.2f ms over %dx%d points (goal < 8 ms), whole canvas %.2f ms; "
                "ratio whole/drag %.1f\n",
                drag, s.dragArea.width(), s.dragArea.height(), full, full / drag);
    scene = nullptr;
    return 0;
}
