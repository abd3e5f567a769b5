#pragma once

// Real editor windows, offscreen: opened through AnnotateWindowController's entry points,
// drawn on with synthetic pointer events, closed through the window's close path. HUD
// messages are read from the test log.
#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowController.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "history/HistoryStore.h"
#include "shell/Services.h"
#include "support/TestDocumentServices.h"
#include "support/TestLogLines.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Saves go into the test's folder.
        defaults().setString("saveDirectory", dir.path());
        logStart = logLines().size();
    }

    void TearDown() override {
        // Editors a test left open close without prompts.
        // A copy: each close takes its editor out of the list.
        const QList<AnnotateWindowController*> open = windows.all<AnnotateWindowController>();
        for (AnnotateWindowController* c : open) {
            c->doc().setExportedCurrentState(true);
            c->window().close();
        }
        QTest::qWait(0);
        QApplication::processEvents(QEventLoop::AllEvents);
    }

    // The test log of this process (see TestLog): VISTREL_TEST_LOG is set before main.
    static QList<QJsonObject> logLines() { return TestLogLines::read(); }
    // HUD titles shown since SetUp.
    QStringList hudTitles() const { return TestLogLines::hudTitles(logStart); }

    // Waits until `spy` (on HistoryStore::imageWritten) has caught a write of item `id`, and
    // takes it from the spy. Late writes of earlier tests' items don't count.
    static bool waitForWrite(QSignalSpy& spy, const QUuid& id, int timeoutMs = 30000) {
        const auto take = [&spy, &id] {
            for (qsizetype i = 0; i < spy.size(); ++i)
                if (spy.at(i).first().toUuid() == id) {
                    spy.removeAt(i);
                    return true;
                }
            return false;
        };
        return QTest::qWaitFor(take, timeoutMs);
    }

    static QImage whiteImage(int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

    // A library item of a white w × h image whose PNG is already on disk.
    HistoryItem addWrittenItem(int w, int h) {
        HistoryStore& store = library;
        QSignalSpy written(&store, &HistoryStore::imageWritten);
        const HistoryItem item = store.add(ScreenImage{whiteImage(w, h), 1}, CaptureKind::area);
        EXPECT_TRUE(waitForWrite(written, item.id));
        return item;
    }

    QString writeImageFile(const QString& name, const QImage& image, const char* format) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    AnnotateWindowController* openFile(const QString& path) {
        QFuture<AnnotateWindowController*> f = AnnotateWindowController::open(editor(), path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 10000));
        return f.isFinished() ? f.result() : nullptr;
    }

    // Draws a filled rectangle over document points `from`–`to` with the canvas's pointer.
    static void drawFilledRect(AnnotateWindowController* c, QPointF from, QPointF to) {
        c->doc().setColor(QColor(255, 0, 0));
        c->doc().setTool(AnnotationTool::filledRectangle);
        AnnotateCanvasView& canvas = c->canvas();
        const auto m = canvas.mapping();
        const QPoint a = m.toView(from).toPoint();
        const QPoint b = m.toView(to).toPoint();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&canvas, a + (b - a) * i / 4);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, b);
    }

    static bool save(AnnotateWindowController* c) {
        QSignalSpy spy(c, &AnnotateWindowController::saveFinished);
        c->saveImage();
        if (!spy.wait(10000))
            return false;
        return spy.first().first().toBool();
    }

    bool isOpen(AnnotateWindowController* c) const {
        return windows.all<AnnotateWindowController>().contains(c);
    }

    static void answerPrompt(AnnotateWindowController* c, const QString& button) {
        QMessageBox* box = c->closePrompt();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                b->click();
                QApplication::processEvents();
                return;
            }
        FAIL() << "no button " << button.toStdString();
    }

    // What the application hands the editor: the keeper of its windows, the navigator its Pin
    // and Copy Text go through, the library its items are written back to, its defaults and
    // its own background caches.
    TestServices app;
    WindowKeeper& windows = app.services.windows();
    HistoryStore& library = app.history;
    TestDocumentServices own;
    Defaults& defaults() { return *app.defaults; }
    const BackgroundPictures& pictures() { return own.pictures; }
    AnnotateWindowController::Services editor() {
        AnnotateWindowController::Services services = app.services.editor();
        services.pictures = &pictures();
        return services;
    }
    QTemporaryDir dir;
    qsizetype logStart = 0;
};
