/*
 * Gives each test a shown, focused canvas together with helpers that act on it in document points.
 * SetUp builds the document first and the canvas on top of it; TearDown takes them apart in the
 * opposite order. The pointer helpers all convert through at(), which is right only while the view
 * and the document keep their starting sizes.
 */
#pragma once

// A real annotation canvas of 600 × 500 showing a 400 × 300 document at scale 1: document
// point p lies at view point p + (100, 100). Pointer and key events are synthetic (QTest).
#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "support/TestDocumentServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class CanvasFixture : public ::testing::Test {
protected:
    // The document is centred: (600 - 400) / 2 and (500 - 300) / 2 are both 100.
    static constexpr QPoint origin{100, 100};

    void SetUp() override {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        doc = std::make_unique<AnnotateDocument>(ScreenImage{image, 1}, *services.defaults,
                                                 services.pictures);
        canvas = std::make_unique<AnnotateCanvasView>(*doc);
        canvas->resize(600, 500);
        canvas->show();
        // Asserted so that no test goes on with a window that never appeared, where focus and
        // repaints can't be relied on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        canvas->activateWindow();
        canvas->setFocus();
    }

    void TearDown() override {
        canvas.reset();
        doc.reset();
    }

    // Document point to view point.
    static QPoint at(QPointF p) { return (p + QPointF(origin)).toPoint(); }

    void press(QPointF p, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(canvas.get(), Qt::LeftButton, m, at(p));
    }
    void moveTo(QPointF p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseEvent(QTest::MouseMove, canvas.get(), Qt::NoButton, m, at(p));
    }
    void release(QPointF p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, m, at(p));
    }
    // Press, move in a few steps, release.
    void dragFrom(QPointF from, QPointF to, Qt::KeyboardModifiers m = {}) {
        press(from, m);
        // The moves go in quarters and the last one lands on the end point, so the release adds no
        // movement of its own.
        for (int i = 1; i <= 4; ++i)
            moveTo(from + (to - from) * i / 4.0, m);
        release(to, m);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        // QTest sends a key straight to the widget it is given, whatever has the focus. While a
        // text is being edited, that has to be the field.
        QWidget* target =
            canvas->textField() ? static_cast<QWidget*>(canvas->textField()) : canvas.get();
        QTest::keyClick(target, k, m);
    }

    Annotation mark(AnnotationTool tool, QPointF start, QPointF end) const {
        Annotation a;
        a.tool = tool;
        a.start = start;
        a.end = end;
        a.color = Qt::red;
        a.lineWidth = 4;
        return a;
    }

    // Declared first so that it outlives the document, which is given the defaults and pictures
    // from here.
    TestDocumentServices services;
    std::unique_ptr<AnnotateDocument> doc;
    std::unique_ptr<AnnotateCanvasView> canvas;
};
