// Inputs and a timer shared by the image benchmarks: a 3840 × 2160 test pattern at scale 2
// and fifty marks of every kind, so that the figures of different benchmarks compare.
#pragma once

#include "annotate/document/Annotation.h"
#include "core/ScreenImage.h"

#include <QImage>
#include <QList>
#include <chrono>
#include <functional>

namespace BenchFixtures {

// A 3840 × 2160 capture of a smooth colour pattern (no flat areas for a fast path to take).
inline ScreenImage retinaCapture() {
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
    }
    return ScreenImage{image, 2};
}

// Fifty marks spread over the top half, five each of ten tools (blurs and pixelations among
// them).
inline QList<Annotation> fiftyMarks() {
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

// The mean wall time of `runs` calls of `work`, in milliseconds.
inline double millisecondsOf(const std::function<void()>& work, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           runs;
}

} // namespace BenchFixtures
