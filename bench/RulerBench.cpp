// The pixel ruler's hover repaint on a 5120×2880 still (four edge scans, the guides and the
// labels, drawn over the still inside the changed region) against the selection overlay's
// repaint of one drag step on the same still, in the same run, both painted into a
// backing-store-sized image. Goal: at most 1× the overlay's time. The last line is the
// ratio.
#include "capture/selection/SelectionDrawing.h"
#include "tools/MeasureDrawing.h"
#include "util/ScrollStitcher.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A busy desktop: bars of "text" and blocks, so the scans end at varying distances.
QImage desktop(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter p(&image);
    for (int y = 80; y < size.height() - 60; y += 52)
        p.fillRect(QRect(120, y, 1400 + (y * 37) % 2400, 18), QColor(60, 64, 72));
    p.fillRect(QRect(1400, 240, 440, 280), QColor(52, 120, 246));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize pixels(5120, 2880);
    const double scale = 2.0;
    const QSizeF points(pixels.width() / scale, pixels.height() / scale);
    const QImage still = desktop(pixels);
    const QImage stillPixels = ScrollStitcher::pixels(still);
    QImage store(pixels, QImage::Format_ARGB32_Premultiplied);
    store.setDevicePixelRatio(scale);
    store.fill(Qt::black);

    // The ruler: each move scans, then repaints the old and the new decorations.
    std::vector<double> ruler;
    MeasureDrawing::Scene scene;
    scene.still = &still;
    scene.scale = scale;
    scene.bounds = points;
    QRegion last;
    for (int i = 0; i < 120; ++i) {
        const QPointF mouse(200 + 17 * i, 120 + 9 * i);
        QElapsedTimer clock;
        clock.start();
        scene.hover = MeasureDrawing::hover(stillPixels, scale, mouse);
        const QRegion now = MeasureDrawing::decorations(scene);
        QPainter p(&store);
        MeasureDrawing::paint(p, scene, last + now);
        p.end();
        last = now;
        ruler.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    // The selection overlay: one drag step repaints its decorations and the changed veil.
    const QImage dimmed = SelectionDrawing::dimmed(still);
    const ScreenImage screen{still, scale};
    SelectionScene overlay;
    overlay.bounds = points;
    overlay.snapshot = &screen;
    overlay.paintsStill = true;
    overlay.showMagnifier = false;
    std::vector<double> selection;
    QRegion lastDecorations;
    std::optional<QRectF> lastArea;
    const QPointF start(300, 200);
    for (int i = 1; i <= 120; ++i) {
        const QPointF mouse = start + QPointF(15 * i, 8 * i);
        QElapsedTimer clock;
        clock.start();
        overlay.mouse = mouse;
        overlay.selection = QRectF(start, mouse).normalized();
        const QRegion decorations = SelectionDrawing::decorations(overlay);
        QRegion dirty = lastDecorations + decorations;
        if (lastArea) {
            const QRegion before(lastArea->toAlignedRect().adjusted(-1, -1, 1, 1));
            const QRegion after(overlay.selection->toAlignedRect().adjusted(-1, -1, 1, 1));
            dirty += before.xored(after);
        }
        QPainter p(&store);
        SelectionDrawing::paint(p, overlay, dirty, &dimmed);
        p.end();
        lastDecorations = decorations;
        lastArea = overlay.selection;
        selection.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    const double r = median(ruler);
    const double s = median(selection);
    std::printf("ruler hover repaint (5120x2880, median of %zu): %.3f ms\n", ruler.size(), r);
    std::printf("selection drag repaint (same still, median of %zu): %.3f ms\n", selection.size(),
                s);
    std::printf("ratio ruler/selection: %.2f (goal <= 1)\n", s > 0 ? r / s : 0.0);
    return 0;
}
