// A repaint of part of the canvas skips marks and shadows outside it; what it paints inside
// must match a repaint of everything.
#include "annotate/document/AnnotateDocument.h"
#include "support/TestDocumentServices.h"

#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Builds two rounds of the eleven tools. Every mark gets points, text and a number whether or not
// its tool needs them, so only the image needs a special case.
QList<Annotation> crowd() {
    const AnnotationTool tools[] = {
        AnnotationTool::arrow,  AnnotationTool::rectangle,   AnnotationTool::ellipse,
        AnnotationTool::line,   AnnotationTool::text,        AnnotationTool::counter,
        AnnotationTool::pencil, AnnotationTool::highlighter, AnnotationTool::blur,
        AnnotationTool::image,  AnnotationTool::spotlight};
    QList<Annotation> out;
    for (int i = 0; i < 22; ++i) {
        Annotation a;
        a.tool = tools[i % 11];
        // The remainders scatter the marks, but in the same way on each run. For i = 9, 333 % 300
        // puts x at 43 and 207 % 200 puts y at 17.
        a.start = QPointF(10 + (i * 37) % 300, 10 + (i * 23) % 200);
        a.end = a.start + QPointF(70, 45);
        a.points = {a.start, a.start + QPointF(30, 20), a.end};
        a.color = QColor(255, 69, 58);
        // 11 here and 60 below are the largest sizes that are drawn, so marks reach as far past
        // their points as they can.
        a.lineWidth = 11;
        a.text = QStringLiteral("Note %1").arg(i);
        // Eleven is odd, so the text tool comes up once with an even i (4, pill) and once with an
        // odd one (15, shadow). Both styles get tested.
        a.textStyle = i % 2 ? TextStyle::shadow : TextStyle::pill;
        a.fontSize = 60;
        a.number = i + 1;
        if (a.tool == AnnotationTool::image) {
            a.image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
            a.image.fill(Qt::blue);
        }
        out.append(a);
    }
    return out;
}

// Antialiased edges may round by one level under a clip; a missing mark or shadow differs
// by far more.
bool close(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2 && std::abs(qAlpha(a) - qAlpha(b)) <= 2;
}

QImage paint(AnnotateDocument& doc, double scale, const QRect& clip) {
    QImage out(500, 400, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    // A null rectangle means no clip. The clip is set before the painter is moved and scaled, so
    // it is in image pixels, as is the comparison below.
    if (!clip.isNull())
        p.setClipRect(clip);
    p.translate(17, 9);
    p.scale(scale, scale);
    doc.drawContent(p);
    return out;
}

} // namespace

TEST(CanvasClippedPaint, MatchesTheFullPaintInsideTheClip) {
    QImage base(360, 260, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    TestDocumentServices own;
    AnnotateDocument doc(ScreenImage{base, 1}, *own.defaults, own.pictures);
    ASSERT_TRUE(doc.setAnnotations(crowd()));
    for (double scale : {1.0, 0.5}) {
        const QImage full = paint(doc, scale, {});
        // These include a strip across the left edge of the content and, at scale 1, a block over
        // its bottom-right corner.
        for (const QRect clip : {QRect(60, 40, 30, 20), QRect(150, 120, 90, 70),
                                 QRect(0, 0, 25, 400), QRect(300, 200, 120, 120)}) {
            const QImage part = paint(doc, scale, clip);
            int differing = 0;
            // bottom() and right() are the last row and column inside a QRect, hence <=.
            for (int y = clip.top(); y <= clip.bottom(); ++y)
                for (int x = clip.left(); x <= clip.right(); ++x)
                    differing += !close(full.pixel(x, y), part.pixel(x, y));
            EXPECT_EQ(differing, 0) << "scale " << scale << " clip " << clip.x() << "," << clip.y();
        }
    }
}
