// Two editor commands on real windows: "Copy Text (OCR)" puts the picture's text or code on
// the clipboard and says so, and "Revert to Original" puts a library item's kept original
// back as one undoable step that closing then writes back.
#include "EditorFixture.h"

#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarMoreMenu.h"
#include "annotate/window/AnnotateWindowWriteBack.h"
#include "history/HistoryStore.h"
#include "support/RecognitionFixtures.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

namespace {

class EditorCommandsTest : public EditorFixture {
protected:
    // The window's File › "Revert to Original", as the menu shows it when it opens.
    static QAction* fileRevertItem(AnnotateWindowController* c) {
        for (QAction* top : c->window().findChild<QMenuBar*>()->actions())
            if (top->text() == "File") {
                Q_EMIT top->menu()->aboutToShow();
                for (QAction* item : top->menu()->actions())
                    if (item->text() == "Revert to Original")
                        return item;
            }
        return nullptr;
    }
    static QAction* moreRevertItem(AnnotateWindowController* c) {
        AnnotateToolbarMoreMenu* more = c->window().toolbar().moreMenu();
        more->refresh();
        return more->item("Revert to Original");
    }

    // A library item whose original was kept by a first edit: a red square on the white
    // 200 × 100 original, turned to 100 × 200.
    HistoryItem editedLibraryItem() {
        HistoryStore& store = library;
        const HistoryItem item = addWrittenItem(200, 100);
        QSignalSpy written(&store, &HistoryStore::imageWritten);
        AnnotateWindowController* first = AnnotateWindowController::open(
            editor(), library, ScreenImage{whiteImage(200, 100), 1}, item.id);
        drawFilledRect(first, {10, 10}, {60, 60});
        first->doc().apply(AnnotateTransform::rotateRight);
        first->window().close();
        EXPECT_TRUE(waitForWrite(written, item.id));
        return *store.item(item.id);
    }
};

TEST_F(EditorCommandsTest, CopyTextPutsTheTextOrTheCodeOnTheClipboard) {
    QImage text = RecognitionFixtures::canvas({1000, 160});
    RecognitionFixtures::drawText(text, {"Quarterly invoice overview"}, {30, 40}, 48);
    QImage code = RecognitionFixtures::canvas({300, 300});
    RecognitionFixtures::drawImage(code, RecognitionFixtures::qrCode("https://example.com/q", 6),
                                   {40, 40});
    const struct {
        const char* name;
        QImage image;
        QString copied; // "" : the clipboard keeps what it had
        QString hud;    // a prefix of the message
    } cases[] = {
        {"text", text, "Quarterly invoice overview", "Copied 26 characters"},
        {"code", code, "https://example.com/q", "Copied QR / barcode"},
        {"blank", whiteImage(300, 120), "", "No text found"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        QGuiApplication::clipboard()->setText("before");
        AnnotateWindowController* c =
            AnnotateWindowController::open(editor(), ScreenImage{t.image, 1});
        const qsizetype from = logLines().size();
        c->window().toolbar().moreMenu()->item("Copy Text (OCR)")->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !TestLogLines::hudTitles(from).isEmpty(); }, 30000));
        EXPECT_EQ(TestLogLines::hudTitles(from).first(), t.hud);
        EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(),
                  t.copied.isEmpty() ? QString("before") : t.copied);
        c->window().close();
    }
}

TEST_F(EditorCommandsTest, RevertPutsTheKeptOriginalBackAsOneStep) {
    HistoryStore& store = library;
    const HistoryItem item = editedLibraryItem();
    const QString original = AnnotateWindowWriteBack::originalPath(store, item);
    ASSERT_FALSE(original.isEmpty());

    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{QImage(store.filePath(item)), 1}, item.id);
    ASSERT_NE(fileRevertItem(c), nullptr);
    EXPECT_TRUE(fileRevertItem(c)->isVisible());
    EXPECT_TRUE(moreRevertItem(c)->isVisible());
    drawFilledRect(c, {20, 120}, {60, 160});
    c->window().toolbar().toggleBackground();
    ASSERT_TRUE(c->doc().background().has_value());

    QSignalSpy reverted(c, &AnnotateWindowController::revertFinished);
    fileRevertItem(c)->trigger();
    // The file may load before the continuation is attached, and then the revert finishes
    // inside trigger(): count what the spy caught, not only what comes while waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reverted.isEmpty(); }, 30000));
    EXPECT_TRUE(reverted.first().first().toBool());
    EXPECT_EQ(c->doc().base().image.size(), QSize(200, 100));
    EXPECT_EQ(c->doc().base().image.pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_TRUE(c->doc().annotations().isEmpty());
    EXPECT_FALSE(c->doc().background().has_value());

    // One undo brings back the edited image with its mark and background; redo reverts again.
    c->doc().undo();
    EXPECT_EQ(c->doc().base().image.size(), QSize(100, 200));
    EXPECT_EQ(c->doc().annotations().size(), 1);
    EXPECT_TRUE(c->doc().background().has_value());
    c->doc().redo();
    EXPECT_EQ(c->doc().base().image.size(), QSize(200, 100));

    // Closing writes the original back into the item, like any edit; the kept file stays.
    QSignalSpy written(&store, &HistoryStore::imageWritten);
    c->window().close();
    ASSERT_TRUE(waitForWrite(written, item.id));
    const auto after = store.item(item.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(QSize(after->pixelWidth, after->pixelHeight), QSize(200, 100));
    const QImage file(store.filePath(*after));
    ASSERT_EQ(file.size(), QSize(200, 100));
    EXPECT_EQ(file.pixel(35, 35), qRgb(255, 255, 255));
    EXPECT_TRUE(QFile::exists(original));
    store.deleteItem(*after);
}

TEST_F(EditorCommandsTest, RevertIsOfferedOnlyWhereAnOriginalWasKept) {
    HistoryStore& store = library;
    const HistoryItem fresh = addWrittenItem(40, 30);
    AnnotateWindowController* onFresh = AnnotateWindowController::open(
        editor(), library, ScreenImage{whiteImage(40, 30), 1}, fresh.id);
    AnnotateWindowController* plain =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(40, 30), 1});
    for (AnnotateWindowController* c : {onFresh, plain}) {
        EXPECT_FALSE(fileRevertItem(c)->isVisible());
        EXPECT_FALSE(moreRevertItem(c)->isVisible());
        c->revertToOriginal(); // does nothing
        EXPECT_FALSE(c->doc().canUndo());
    }

    // A kept original that has gone from the disk is no longer offered.
    const HistoryItem edited = editedLibraryItem();
    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{QImage(store.filePath(edited)), 1}, edited.id);
    ASSERT_TRUE(moreRevertItem(c)->isVisible());
    ASSERT_TRUE(QFile::remove(AnnotateWindowWriteBack::originalPath(store, edited)));
    EXPECT_FALSE(moreRevertItem(c)->isVisible());
    store.deleteItem(fresh);
    store.deleteItem(*store.item(edited.id));
}

} // namespace
