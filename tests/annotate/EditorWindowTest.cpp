// The editor window end to end, offscreen: opening files and projects, saving in the
// opened file's format, the close guard, and the write-back to library items.
#include "EditorFixture.h"

#include "annotate/document/ProjectFile.h"
#include "annotate/window/AnnotateStatusChips.h"
#include "annotate/window/AnnotateWindowFiles.h"
#include "annotate/window/AnnotateWindowWriteBack.h"
#include "design/MainMenu.h"
#include "history/HistoryIndexFile.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

#include <QImageReader>

namespace {

// Opens editors from files, bare images, library items and callers, draws on them with the
// pointer, and judges the outcome from outside: bytes on disk, the history store, the HUD titles
// and whether the window is still listed. Saving and write-back finish later than the call that
// starts them, so tests wait on a signal spy that must exist before the action. Closing takes one
// of three ways: an unchanged or exported editor just closes, a changed one with a living library
// item or caller hands its image over, and any other changed one asks first.
class EditorWindowTest : public EditorFixture {};

// A file that cannot be opened gives the same empty array as an empty file; a check for leading
// bytes fails on both.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Thresholds instead of an exact red, because JPEG may shift the drawn (255, 0, 0) slightly. White
// fails on its green and blue.
bool isReddish(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

TEST_F(EditorWindowTest, SavingAnOpenedFileKeepsItsFormat) {
    const struct {
        const char* name;
        const char* writer;
        QByteArray magic;
    } cases[] = {
        {"shot.png", "PNG", QByteArray("\x89PNG", 4)},
        {"Shot.PNG", "PNG", QByteArray("\x89PNG", 4)},
        {"photo.jpeg", "JPEG", QByteArray("\xFF\xD8\xFF", 3)},
        {"photo.jpg", "JPEG", QByteArray("\xFF\xD8\xFF", 3)},
    };
    // Where file names ignore case, the first two rows name one file. Each row writes its file
    // anew before opening it and closes its editor at the end, so the rows do not disturb each
    // other.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = writeImageFile(row.name, whiteImage(300, 200), row.writer);
        AnnotateWindowController* c = openFile(path);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->window().windowTitle(), row.name);
        EXPECT_EQ(c->savedURL(), path);

        drawFilledRect(c, {50, 50}, {150, 150});
        ASSERT_EQ(c->doc().annotations().size(), 1);
        ASSERT_TRUE(save(c));

        const QByteArray bytes = fileBytes(path);
        EXPECT_TRUE(bytes.startsWith(row.magic));
        // Decoded from the bytes without a format name, so the content itself decides how it is
        // read.
        const QImage written = QImage::fromData(bytes);
        // A size mismatch has to stop the test here, since the pixel reads below would lie outside
        // a smaller or null image.
        ASSERT_EQ(written.size(), QSize(300, 200));
        EXPECT_TRUE(isReddish(written.pixel(100, 100)));
        // This point is 100 to the right of the red square and 30 below it, farther than a JPEG
        // block reaches, so even the JPEG rows must give pure white.
        EXPECT_EQ(written.pixel(250, 180), qRgb(255, 255, 255));
        EXPECT_EQ(hudTitles().last(), "Saved");
        // Saved: closing asks nothing.
        EXPECT_TRUE(c->doc().exportedCurrentState());
        c->window().close();
        // The pointer is just compared with the list of open editors, not followed, so it may be
        // asked about after its window has closed.
        EXPECT_FALSE(isOpen(c));
    }
}

// The format is found from the name alone; none of these files exist. Letter case does not matter,
// and an extension without a save format, or none at all, gives an empty optional instead of a
// default.
TEST_F(EditorWindowTest, SaveFormatFollowsTheExtension) {
    const struct {
        const char* path;
        std::optional<ImageFormat> format;
    } cases[] = {
        {"a.png", ImageFormat::png},   {"a.PNG", ImageFormat::png},  {"a.jpg", ImageFormat::jpeg},
        {"a.jpeg", ImageFormat::jpeg}, {"a.JPE", ImageFormat::jpeg}, {"a.heic", ImageFormat::heic},
        {"a.heif", ImageFormat::heic}, {"a.gif", std::nullopt},      {"a.webp", std::nullopt},
        {"noextension", std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(AnnotateWindowFiles::formatForSavedFile(row.path), row.format) << row.path;
}

TEST_F(EditorWindowTest, TheCloseGuardCancelsOrDiscards) {
    const QString path = writeImageFile("guarded.png", whiteImage(200, 120), "PNG");
    // Kept to show at the end that discarding leaves the file as it was, byte for byte.
    const QByteArray before = fileBytes(path);
    AnnotateWindowController* c = openFile(path);
    ASSERT_NE(c, nullptr);
    drawFilledRect(c, {20, 20}, {80, 80});

    // A refused close returns false and leaves the prompt open; the answer comes later, through
    // the prompt's buttons.
    EXPECT_FALSE(c->window().close());
    ASSERT_NE(c->closePrompt(), nullptr);
    EXPECT_EQ(c->closePrompt()->text(), "Save your annotations?");
    EXPECT_EQ(c->closePrompt()->informativeText(),
              "Your changes will be lost if you don't save or copy them.");
    // Cancelling keeps the edits as well as the window, which is why the next close asks again.
    answerPrompt(c, "Cancel");
    EXPECT_TRUE(isOpen(c));
    EXPECT_TRUE(c->window().isVisible());

    c->window().close();
    answerPrompt(c, "Don't Save");
    EXPECT_FALSE(isOpen(c));
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(EditorWindowTest, SaveInThePromptClosesOnlyOnceWritten) {
    const QString path = writeImageFile("prompted.png", whiteImage(200, 120), "PNG");
    AnnotateWindowController* c = openFile(path);
    ASSERT_NE(c, nullptr);
    drawFilledRect(c, {20, 20}, {80, 80});
    c->window().close();
    // Created before the button is pressed, so that the save which the answer starts is caught.
    QSignalSpy saved(c, &AnnotateWindowController::saveFinished);
    answerPrompt(c, "Save");
    ASSERT_TRUE(saved.wait(30000));
    // The window closes as a consequence of the finished save; this round of events lets that
    // happen before the editor is looked for.
    QApplication::processEvents();
    EXPECT_FALSE(isOpen(c));
    EXPECT_TRUE(isReddish(QImage(path).pixel(50, 50)));

    // A write that fails keeps the window and its prompt-guarded edits.
    ASSERT_TRUE(QFile::copy(path, dir.filePath("second.png")));
    // The file must still be readable at this point: the editor loads it first, and then its path
    // is taken over by a folder.
    AnnotateWindowController* d = openFile(dir.filePath("second.png"));
    ASSERT_NE(d, nullptr);
    QFile::remove(dir.filePath("second.png"));
    QDir(dir.path()).mkdir("second.png"); // a folder where the file was: the write fails
    drawFilledRect(d, {20, 20}, {80, 80});
    // save() also returns false when no answer comes in time; the message checked next shows that
    // the failure was really reported.
    EXPECT_FALSE(save(d));
    EXPECT_EQ(hudTitles().last(), "Could not save");
    // A failed save must not count as an export, or closing would drop the edits without asking.
    EXPECT_FALSE(d->doc().exportedCurrentState());
}

TEST_F(EditorWindowTest, UnchangedOrExportedEditorsCloseWithoutAsking) {
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(64, 64), 1});
    EXPECT_TRUE(c->window().close());
    EXPECT_FALSE(isOpen(c));

    AnnotateWindowController* d =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(64, 64), 1});
    drawFilledRect(d, {5, 5}, {30, 30});
    // Copying counts as an export just as saving does, so the drawn mark no longer holds up the
    // close.
    d->copy();
    EXPECT_TRUE(d->window().close());
    EXPECT_FALSE(isOpen(d));
}

TEST_F(EditorWindowTest, APlainSaveWithoutAFileWritesIntoTheSaveFolder) {
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(64, 48), 1});
    drawFilledRect(c, {5, 5}, {30, 30});
    ASSERT_TRUE(save(c));
    // With no file of its own, the editor takes the folder from the save directory preference,
    // which the fixture points at its temporary folder.
    EXPECT_TRUE(c->savedURL().startsWith(dir.path() + "/Screenshot "));
    EXPECT_TRUE(c->savedURL().endsWith(".png"));
    EXPECT_EQ(c->window().windowTitle(), QFileInfo(c->savedURL()).fileName());
    // The next plain Save overwrites the same file.
    const QString first = c->savedURL();
    // A new mark changes the document again, so the second save has something different to write.
    drawFilledRect(c, {40, 20}, {60, 40});
    ASSERT_TRUE(save(c));
    EXPECT_EQ(c->savedURL(), first);
}

TEST_F(EditorWindowTest, LibraryItemsAreWrittenBackWithTheOriginalKept) {
    HistoryStore& store = library;
    const HistoryItem item = addWrittenItem(200, 100);
    // Created after the item's first write has been waited for. That write carries the same id,
    // and a spy set up earlier would let the wait below end on it.
    QSignalSpy written(&store, &HistoryStore::imageWritten);
    // Recognised text describes the old picture; it is set here so that the write-back has
    // something to clear.
    store.setOCRText("old words", item.id);

    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{whiteImage(200, 100), 1}, item.id);
    drawFilledRect(c, {10, 10}, {60, 60});
    // The quarter turn swaps the sides, so the new size alone tells the edited picture from the
    // 200 × 100 original.
    c->doc().apply(AnnotateTransform::rotateRight);
    EXPECT_TRUE(c->window().close()) << "a library editor closes without a prompt";
    EXPECT_EQ(c->closePrompt(), nullptr);
    EXPECT_FALSE(isOpen(c));

    // Takes the caught write out of the spy, so the wait after the second edit needs a write of
    // its own.
    ASSERT_TRUE(waitForWrite(written, item.id));
    const auto after = store.item(item.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->pixelWidth, 100);
    EXPECT_EQ(after->pixelHeight, 200);
    EXPECT_FALSE(after->ocrText.has_value() && !after->ocrText->isEmpty());
    const QImage file(store.filePath(*after));
    ASSERT_EQ(file.size(), QSize(100, 200));
    // Turning right moves a point (x, y) of the 100-high picture to (100 - y, x). The square's
    // centre (35, 35) therefore lands at (65, 35).
    EXPECT_TRUE(isReddish(file.pixel(100 - 35, 35)));
    // The index is written in the background; reading it earlier could still find the old text.
    store.waitForIndexWrites();
    const QString index = QString::fromUtf8(fileBytes(store.indexPath()));
    EXPECT_FALSE(index.contains("old words"));

    // The original stays beside it, named in the item, and goes with the item.
    const QString original = AnnotateWindowWriteBack::originalPath(store, *after);
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(QImage(original).size(), QSize(200, 100));
    // The point (20, 20) lies inside the drawn square, so white here proves that the kept copy was
    // taken without the edit.
    EXPECT_EQ(QImage(original).pixel(20, 20), qRgb(255, 255, 255));

    // A second edit keeps the first original.
    AnnotateWindowController* d = AnnotateWindowController::open(
        editor(), library, ScreenImage{QImage(store.filePath(*after)), 1}, item.id);
    drawFilledRect(d, {10, 10}, {60, 60});
    d->window().close();
    ASSERT_TRUE(waitForWrite(written, item.id));
    // Had the second edit replaced the kept file, it would now hold the turned picture at 100 ×
    // 200.
    EXPECT_EQ(QImage(original).size(), QSize(200, 100));

    // The item is fetched anew because the copy from the start predates the kept original's name.
    // Deleting runs in the background, so the file can be checked once the future has finished.
    store.deleteItem(*store.item(item.id)).waitForFinished();
    EXPECT_FALSE(QFile::exists(original));
}

// Quitting closes each editor through its close check (Qt closes every window on quit);
// the library editor's write-back finishes in steps on the GUI thread, and quitting must
// wait for them although the event loop has already ended.
TEST_F(EditorWindowTest, QuittingWritesALibraryEditorBackBeforeTheProcessEnds) {
    HistoryStore& store = library;
    const HistoryItem item = addWrittenItem(120, 80);
    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{whiteImage(120, 80), 1}, item.id);
    drawFilledRect(c, {10, 10}, {60, 60});
    // No wait and no event handling may come between this close and the call below: either could
    // let the write-back finish by itself, and the test would pass without the quit path doing its
    // work.
    EXPECT_TRUE(c->window().close());

    // What runs on aboutToQuit, with nothing else handled in between.
    store.finishWritesForQuit();
    EXPECT_TRUE(isReddish(QImage(store.filePath(item)).pixel(35, 35)))
        << "the edit was lost at quit";
    // Read back from disk instead of asking the store, as the next start of the application would
    // find it.
    const QList<HistoryItem> saved = HistoryIndexFile(store.indexPath()).read();
    const auto it = std::find_if(saved.begin(), saved.end(),
                                 [&](const HistoryItem& i) { return i.id == item.id; });
    // The iterator is followed right below, so a missing item has to end the test here.
    ASSERT_NE(it, saved.end());
    EXPECT_TRUE(it->sourceFileName.has_value()) << "the kept original is named in the index";
    store.deleteItem(*store.item(item.id)).waitForFinished();
}

TEST_F(EditorWindowTest, AnUnchangedLibraryEditorLeavesTheFileAlone) {
    HistoryStore& store = library;
    const HistoryItem item = addWrittenItem(40, 30);
    QSignalSpy written(&store, &HistoryStore::imageWritten);
    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{whiteImage(40, 30), 1}, item.id);
    c->window().close();
    // Nothing should arrive, so a passing run waits out the full 300 ms; the short limit keeps
    // that cheap.
    EXPECT_FALSE(waitForWrite(written, item.id, 300));
    // An original is kept at the first real edit, not on opening, so an untouched item names none.
    EXPECT_FALSE(store.item(item.id)->sourceFileName.has_value());
    store.deleteItem(item);
}

TEST_F(EditorWindowTest, ADeletedLibraryItemOrAGoneCallerNoLongerReceives) {
    HistoryStore& store = library;
    const HistoryItem item = addWrittenItem(40, 30);
    QSignalSpy written(&store, &HistoryStore::imageWritten);
    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), library, ScreenImage{whiteImage(40, 30), 1}, item.id);
    drawFilledRect(c, {5, 5}, {20, 20});
    // Deleting the item while its editor is open takes away the place to write to. The close then
    // falls back to the prompt instead of losing the edit silently.
    store.deleteItem(item);
    EXPECT_FALSE(c->window().close());
    EXPECT_NE(c->closePrompt(), nullptr);
    answerPrompt(c, "Don't Save");
    EXPECT_FALSE(isOpen(c));

    // A card that opened the editor and has gone does not receive the image either.
    int calls = 0;
    auto* card = new QObject;
    AnnotateWindowController* d = AnnotateWindowController::open(
        editor(), ScreenImage{whiteImage(40, 30), 1},
        [&calls](const ScreenImage&, bool) { ++calls; }, card);
    drawFilledRect(d, {5, 5}, {20, 20});
    // The card is the context object of the callback. It has to go before the close, which is the
    // moment the image would be handed over.
    delete card;
    EXPECT_FALSE(d->window().close());
    answerPrompt(d, "Don't Save");
    EXPECT_EQ(calls, 0);
}

TEST_F(EditorWindowTest, ALiveCallerGetsTheImageAndWhetherItChanged) {
    QObject card;
    std::optional<bool> changed;
    QSize size;
    AnnotateWindowController* c = AnnotateWindowController::open(
        editor(), ScreenImage{whiteImage(40, 30), 1},
        [&](const ScreenImage& image, bool didChange) {
            changed = didChange;
            size = image.image.size();
        },
        &card);
    EXPECT_TRUE(c->window().close());
    // An optional without a value does not equal false, so this also proves that the callback ran,
    // and that it ran inside close().
    EXPECT_EQ(changed, false);
    EXPECT_EQ(size, QSize(40, 30));

    // Removes the first editor's answer, so that the next check rests on the second callback
    // alone.
    changed.reset();
    AnnotateWindowController* d = AnnotateWindowController::open(
        editor(), ScreenImage{whiteImage(40, 30), 1},
        [&](const ScreenImage&, bool didChange) { changed = didChange; }, &card);
    drawFilledRect(d, {5, 5}, {20, 20});
    // With a living caller to take the image, even a changed editor closes without a prompt.
    EXPECT_TRUE(d->window().close());
    EXPECT_EQ(changed, true);
}

TEST_F(EditorWindowTest, FilesOpenAsProjectsImagesOrAMessage) {
    // A project, whatever the letter case of its extension.
    AnnotateDocument source(ScreenImage{whiteImage(120, 80), 2}, defaults(), pictures());
    // The document is built without a window and given one mark at scale 2, so that both have to
    // survive the trip through the file.
    Annotation mark;
    mark.tool = AnnotationTool::rectangle;
    mark.start = {5, 5};
    mark.end = {30, 20};
    mark.color = Qt::blue;
    mark.lineWidth = 4;
    source.add(mark);
    const QString projectPath = dir.filePath("Board.VISTRELX");
    source.projectFile().write(projectPath);
    AnnotateWindowController* p = openFile(projectPath);
    ASSERT_NE(p, nullptr);
    // A project's path is kept apart from the path of a saved image, which stays empty after
    // opening a project.
    EXPECT_EQ(p->projectURL(), projectPath);
    EXPECT_TRUE(p->savedURL().isEmpty());
    EXPECT_EQ(p->window().windowTitle(), "Board.VISTRELX");
    EXPECT_EQ(p->doc().annotations().size(), 1);
    EXPECT_EQ(p->doc().base().scale, 2);
    // Loading the mark must not count as an edit, or the close just below would ask.
    EXPECT_FALSE(p->doc().hasChanges());
    EXPECT_TRUE(p->window().close()) << "an untouched project closes without asking";

    // Any other file is read as an image, whatever its name says.
    const QString misnamed = writeImageFile("picture.data", whiteImage(30, 20), "PNG");
    AnnotateWindowController* i = openFile(misnamed);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->doc().base().image.size(), QSize(30, 20));
    i->window().close();

    // An unreadable file opens nothing and says so.
    const qsizetype open = windows.all<AnnotateWindowController>().size();
    QFile junk(dir.filePath("broken.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    // Closing flushes the buffered bytes; until then the editor could find an empty file.
    junk.close();
    // openFile() also gives null when it runs out of time, so the message below is what shows that
    // the failure was reported.
    EXPECT_EQ(openFile(junk.fileName()), nullptr);
    EXPECT_EQ(windows.all<AnnotateWindowController>().size(), open);
    EXPECT_EQ(hudTitles().last(), "Could not open image");

    QFile badProject(dir.filePath("bad.vistrelx"));
    ASSERT_TRUE(badProject.open(QIODevice::WriteOnly));
    // Valid JSON, but without anything a project needs, so the refusal must come from the content
    // and not from the parser.
    badProject.write("{}");
    badProject.close();
    EXPECT_EQ(openFile(badProject.fileName()), nullptr);
    EXPECT_EQ(hudTitles().last(), "Could not open project");
}

TEST_F(EditorWindowTest, StatusChipsShowSizeAndCount) {
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(1920, 1080), 2});
    AnnotateStatusChips& chips = c->window().statusChips();
    // The chip counts pixels, not points: at scale 2 the picture is 960 × 540 points, yet 1920 ×
    // 1080 is shown.
    EXPECT_EQ(chips.shownSizeText(), QString::fromUtf8("1920 \u00D7 1080"));
    EXPECT_EQ(chips.shownCountText(), "");
    drawFilledRect(c, {10, 10}, {100, 100});
    EXPECT_EQ(chips.shownCountText(), "1 annotation");
    // Drawn well away from the first rectangle, so the press starts a new mark. The second one
    // also checks the change from singular to plural.
    drawFilledRect(c, {200, 200}, {300, 300});
    EXPECT_EQ(chips.shownCountText(), "2 annotations");
    // Pointer events pass through the chips, so they do not block the canvas behind them.
    EXPECT_TRUE(chips.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(EditorWindowTest, MenuCommandsReachTheEditor) {
    const QString path = writeImageFile("menu.png", whiteImage(100, 80), "PNG");
    AnnotateWindowController* c = openFile(path);
    ASSERT_NE(c, nullptr);
    drawFilledRect(c, {10, 10}, {50, 50});
    QSignalSpy saved(c, &AnnotateWindowController::saveFinished);
    // The command is sent to the window, and true means that something there accepted it. The save
    // itself ends later, hence the wait.
    EXPECT_TRUE(MainMenu::dispatch(MenuResponder::Command::save, &c->window()));
    ASSERT_TRUE(saved.wait(30000));
    // Undo acts at once, and the save before it has not cleared the history: the mark can still be
    // taken back.
    EXPECT_TRUE(MainMenu::dispatch(MenuResponder::Command::undo, &c->window()));
    EXPECT_TRUE(c->doc().annotations().isEmpty());
    EXPECT_NE(c->window().findChild<QMenuBar*>(), nullptr);
}

} // namespace
