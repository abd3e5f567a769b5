/*
 * Exercises the actions a history item offers, through its context menu and through direct calls,
 * and checks what they leave in the store, on disk and among the open windows. The fixture tests
 * build items in memory, seed them when the store has to know them, and then trigger entries or
 * call the action with the fixture's store and navigator. Editors open asynchronously, so those
 * tests wait on the window list of a controller type. The tag prompt is tested both as a modal
 * dialog answered by a timer and as a dialog that is simply shown. Deletion is followed into the
 * trash folder.
 */
#include "LibraryFixture.h"

#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowController.h"
#include "design/HUD.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "library/HistoryActions.h"
#include "library/LibraryTagPrompt.h"
#include "media/MediaFixtures.h"
#include "platform/desktop/FolderReveal.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioWindow.h"
#include "studio/window/StudioWindowController.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// The menu's entries: separators as "---", submenus as "Name ▸".
QStringList entries(const QMenu* menu) {
    QStringList result;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            result << "---";
        else if (action->menu())
            result << action->text() + " ▸";
        else
            result << action->text();
    }
    return result;
}

// Searches this menu's own level only, so an entry inside a submenu takes a second call on that
// submenu. The text must match exactly, ellipsis included. No match gives null.
QAction* entry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// XDG_DATA_HOME has to be set before this is called; unset, it would give the root-level path
// "/Trash/files".
QString trashFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
}

} // namespace

using HistoryActionsTest = LibraryFixture;

TEST_F(HistoryActionsTest, GifAndImageMenusListTheirEntriesInOrder) {
    const HistoryItem gif = item(CaptureKind::gif, "g.gif");
    // The test owns the menu it gets. At each later reset() the new menu is built first and the
    // old one deleted after that. The items are not seeded, as the entries checked here follow
    // from the item passed in.
    std::unique_ptr<QMenu> menu(HistoryActions::menu(gif, *store, navigator));
    EXPECT_EQ(entries(menu.get()),
              (QStringList{"Add to Favorites", "Add Tag…", "---", "Trim and Export…", "Copy File",
                           "Save As…", "Show in Folder", "---", "Delete"}));

    const HistoryItem rec = item(CaptureKind::recording, "r.mp4");
    menu.reset(HistoryActions::menu(rec, *store, navigator));
    // A recording has two entries that a GIF lacks: "Open in Studio" and "Transcribe and
    // Summarize".
    EXPECT_EQ(entries(menu.get()),
              (QStringList{"Add to Favorites", "Add Tag…", "---", "Open in Studio",
                           "Trim and Export…", "Copy File", "Transcribe and Summarize", "Save As…",
                           "Show in Folder", "---", "Delete"}));

    HistoryItem shot = item(CaptureKind::scrolling, "s.png");
    shot.favorite = true;
    // Not in alphabetical order, so a submenu that sorted its tags would fail the check below.
    // Having tags at all is what makes "Remove Tag" appear.
    shot.tags = QStringList{"B", "A"};
    menu.reset(HistoryActions::menu(shot, *store, navigator));
    EXPECT_EQ(entries(menu.get()),
              (QStringList{"Remove from Favorites", "Add Tag…", "Remove Tag ▸", "---", "Copy",
                           "Annotate", "Pin to Screen", "Copy Text (OCR)", "Intelligence ▸",
                           "Save As…", "Show in Folder", "---", "Delete"}));
    EXPECT_EQ(entries(entry(menu.get(), "Remove Tag")->menu()), (QStringList{"B", "A"}));
    EXPECT_EQ(entries(entry(menu.get(), "Intelligence")->menu()),
              (QStringList{"Describe for Alt Text", "Ask About Screenshot…", "Translate Text"}));
}

TEST_F(HistoryActionsTest, MenuEntriesChangeTheRecord) {
    HistoryItem shot = item(CaptureKind::area, "s.png");
    shot.tags = QStringList{"A", "B"};
    // The entries change the stored record, not this local copy, so the checks below read the item
    // back from the store.
    seed({shot});
    std::unique_ptr<QMenu> menu(HistoryActions::menu(shot, *store, navigator));
    entry(menu.get(), "Add to Favorites")->trigger();
    EXPECT_TRUE(store->item(shot.id)->isFavorite());
    entry(entry(menu.get(), "Remove Tag")->menu(), "A")->trigger();
    EXPECT_EQ(store->item(shot.id)->tags, QStringList{"B"});
    // The first menu was built while the item was not yet a favorite; one built from the stored
    // record must offer the opposite action.
    menu.reset(HistoryActions::menu(*store->item(shot.id), *store, navigator));
    EXPECT_NE(entry(menu.get(), "Remove from Favorites"), nullptr);
}

TEST_F(HistoryActionsTest, OpenSendsEachKindToItsEditor) {
    HistoryItem gif = item(CaptureKind::gif, "clip.gif");
    // open() follows this name to the recording: clip.gif itself is never written in this test,
    // only rec.mp4.
    gif.sourceFileName = "rec.mp4";
    // The editor opens once its movie is found playable.
    writeClip(folder + "/rec.mp4", ClipSpec{});
    // A baseline, so that an editor already open cannot satisfy the wait below.
    const qsizetype editors = services.windows().all<VideoEditorWindowController>().size();
    HistoryActions::open(gif, *store, navigator);
    // ASSERT, because last() below needs a list that is not empty. The wait keeps the event loop
    // running, which the asynchronous opening depends on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return services.windows().all<VideoEditorWindowController>().size() == editors + 1; },
        20000));
    VideoEditorWindowController* trim =
        services.windows().all<VideoEditorWindowController>().last();
    EXPECT_EQ(trim->sourceURL(), folder + "/rec.mp4");
    EXPECT_EQ(trim->window().windowTitle(), "Edit GIF");
    trim->window().close();
    HistoryItem rec = item(CaptureKind::recording, "solo.mov");
    writeClip(folder + "/solo.mov", ClipSpec{});
    // Off while the Studio is open, and set to true again after its window has closed.
    services.studio().sound = false;
    HistoryActions::open(rec, *store, navigator);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !services.windows().all<StudioWindowController>().isEmpty(); }, 20000));
    StudioWindowController* studio = services.windows().all<StudioWindowController>().last();
    EXPECT_EQ(studio->model().source(), folder + "/solo.mov");
    studio->window().close();
    // Closing takes the controller off the list at once; no wait is needed in between.
    EXPECT_TRUE(services.windows().all<StudioWindowController>().isEmpty());
    services.studio().sound = true;
    // A GIF made from a recording opens that recording; a recording opens its own file.
    EXPECT_EQ(HistoryActions::recordingFile(gif, *store), folder + "/rec.mp4");
    EXPECT_EQ(HistoryActions::recordingFile(rec, *store), folder + "/solo.mov");
    // itemFile() stays with the item's own file where recordingFile() goes back to the source.
    EXPECT_EQ(HistoryActions::itemFile(gif, *store), folder + "/clip.gif");

    writePng("shot.png", {30, 20});
    HistoryItem shot = item(CaptureKind::area, "shot.png");
    // writePng() sets no scale on the image it saves, so a 2 in the editor can only come from the
    // item.
    shot.scale = 2;
    seed({shot});
    const qsizetype before = services.windows().all<AnnotateWindowController>().size();
    HistoryActions::open(shot, *store, navigator);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return services.windows().all<AnnotateWindowController>().size() == before + 1; },
        5000));
    AnnotateWindowController* editor = services.windows().all<AnnotateWindowController>().last();
    EXPECT_EQ(editor->historyID(), shot.id);
    EXPECT_EQ(editor->original().scale, 2) << "the item's scale, not the file's";
    editor->window().close();
}

TEST_F(HistoryActionsTest, AMissingPictureDoesNothingButShowAndDeleteStillWork) {
    // Seeded, but with no file written: the store knows the item while its picture is missing.
    const HistoryItem shot = item(CaptureKind::area, "gone.png");
    seed({shot});
    const qsizetype before = services.windows().all<AnnotateWindowController>().size();
    HistoryActions::annotate(shot, *store, navigator);
    std::unique_ptr<QMenu> menu(HistoryActions::menu(shot, *store, navigator));
    entry(menu.get(), "Copy")->trigger();
    entry(menu.get(), "Pin to Screen")->trigger();
    // Nothing is meant to open, so there is no condition to wait for. The 300 ms give an editor
    // opened by mistake time to appear before the count is compared.
    QTest::qWait(300);
    EXPECT_EQ(services.windows().all<AnnotateWindowController>().size(), before);
    // ... but says that the picture is missing.
    EXPECT_NE(HUD::currentPanel(), nullptr);

    // Without a file manager on the bus, the folder is opened.
    QList<QUrl> opened;
    FolderReveal::setFolderOpener([&](const QUrl& url) { opened << url; });
    entry(menu.get(), "Show in Folder")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    // Takes the lambda out again before `opened`, which it refers to, goes out of scope.
    FolderReveal::setFolderOpener({});
    // value(0) gives an empty URL if nothing was opened, so a failed wait shows up as a mismatch
    // instead of an out-of-range access. The URL is that of the folder, not of gone.png.
    EXPECT_EQ(opened.value(0), QUrl::fromLocalFile(folder));

    // The record goes even though there is no file to trash, and it is gone by the time trigger()
    // returns.
    entry(menu.get(), "Delete")->trigger();
    EXPECT_FALSE(store->item(shot.id).has_value());
}

TEST_F(HistoryActionsTest, TagPromptAddsTrimmedTagsAndIgnoresEmptyOnes) {
    const HistoryItem shot = item(CaptureKind::area, "s.png");
    seed({shot});
    // promptForTag() returns only once its dialog is closed, so the answer has to be queued before
    // the call. The zero timer fires inside the dialog's own event loop, where the prompt is the
    // active modal widget.
    auto answer = [](const QString& text, bool add) {
        // Captured by value, since answer() has already returned when the timer fires.
        QTimer::singleShot(0, [text, add] {
            auto* prompt = qobject_cast<LibraryTagPrompt*>(QApplication::activeModalWidget());
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->field()->placeholderText(), "e.g. Bugs, Design, Receipts");
            prompt->field()->setText(text);
            add ? prompt->accept() : prompt->reject();
        });
    };
    answer("  Bugs ", true);
    HistoryActions::promptForTag(shot, *store);
    answer("", true);
    HistoryActions::promptForTag(shot, *store);
    answer("Design", false);
    HistoryActions::promptForTag(shot, *store);
    // Three prompts leave one tag: "  Bugs " is stored as "Bugs", the accepted empty text adds
    // nothing, and the rejected "Design" is dropped.
    EXPECT_EQ(store->item(shot.id)->tags, QStringList{"Bugs"});
}

// The prompt in the application's dialog style: the field takes the keys at once, sits
// between the texts and the buttons, and Return adds.
TEST(LibraryTagPromptTest, TheFieldTakesTheKeysAndTheButtonsStayInside) {
    LibraryTagPrompt prompt;
    prompt.show();
    // A widget has the keyboard focus only while its window is active, so hasFocus() cannot be
    // checked earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
    EXPECT_TRUE(prompt.field()->hasFocus());
    EXPECT_EQ(prompt.field()->size(), QSize(240, 24));
    // Field and button are both mapped into the prompt's coordinates, so they can be compared even
    // if they sit in different child widgets.
    const QRect field(prompt.field()->mapTo(&prompt, QPoint()), prompt.field()->size());
    const QRect add(prompt.acceptButton()->mapTo(&prompt, QPoint()), prompt.acceptButton()->size());
    EXPECT_GT(field.top(), prompt.messageLabel()->geometry().bottom());
    EXPECT_LT(field.bottom(), add.top());
    // QRect::bottom() is the last row inside the button, so a difference of 14 means 13 free rows
    // below it.
    EXPECT_GE(prompt.height() - add.bottom(), 14) << "the buttons keep off the bottom edge";
    // Set DUMP to keep a picture of the prompt to look at; no check depends on it.
    if (qEnvironmentVariableIsSet("DUMP"))
        prompt.grab().save("/tmp/add_tag.png");
    QTest::keyClicks(prompt.field(), "Bugs");
    // The prompt was opened with show(), not exec(), so the key is handled within this call and
    // the result can be read right after it.
    QTest::keyClick(prompt.field(), Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.tag(), "Bugs");
}

TEST_F(HistoryActionsTest, DeletingAGifTrashesExactlyItsFiles) {
    HistoryItem gif = item(CaptureKind::gif, "clip.gif");
    gif.sourceFileName = "rec.mp4";
    // The GIF's file, the recording it came from and the side files that share the stem "rec". The
    // numbered names cover one digit and two (clean-0 and clean-12).
    const QStringList own = {"clip.gif",        "rec.mp4",          "rec.cursor.json",
                             "rec.studio.json", "rec.camera.mp4",   "rec.camera-raw.mp4",
                             "rec.clean-0.m4a", "rec.clean-12.m4a", "rec.part0.mov",
                             "rec.part1.mov"};
    // Another recording whose name begins like this one's, its side file, and a screenshot.
    const HistoryItem other = item(CaptureKind::recording, "rec.2.mp4");
    const HistoryItem shot = item(CaptureKind::area, "shot.png");
    // rec.2.cursor.json begins with "rec." and ends in ".cursor.json", so matching by prefix and
    // suffix alone would wrongly take it. recording.mp4 shares just the first letters.
    const QStringList others = {"rec.2.mp4", "rec.2.cursor.json", "shot.png", "recording.mp4"};
    // Files left from earlier tests would break the exact comparison with `expected` below.
    QDir(trashFolder()).removeRecursively();
    for (const QString& name : own + others)
        writeFile(name, name.toUtf8());
    seed({gif, other, shot});

    QFuture<QStringList> done = store->deleteItem(gif);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    EXPECT_TRUE(done.result().isEmpty());
    EXPECT_FALSE(store->item(gif.id).has_value());
    for (const QString& name : own) {
        EXPECT_FALSE(exists(name)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(trashFolder() + "/" + name)) << name.toStdString();
    }
    for (const QString& name : others)
        EXPECT_TRUE(exists(name)) << name.toStdString();
    EXPECT_TRUE(exists("index.json"));
    // The loop above cannot notice extra files in the trash; comparing the whole listing does.
    // Both lists are sorted the same way, so only the names matter.
    QStringList trashed = QDir(trashFolder()).entryList(QDir::Files);
    trashed.sort();
    QStringList expected = own;
    expected.sort();
    EXPECT_EQ(trashed, expected) << "nothing else went to the trash";

    // Clearing trashes the rest the same way.
    QFuture<QStringList> cleared = store->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.isFinished(); }, 5000));
    EXPECT_TRUE(store->items().isEmpty());
    for (const char* name : {"rec.2.mp4", "rec.2.cursor.json", "shot.png"})
        EXPECT_FALSE(exists(name)) << name;
    EXPECT_TRUE(exists("recording.mp4")) << "belongs to no item";
}
