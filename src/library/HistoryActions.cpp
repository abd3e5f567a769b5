/*
 * Builds the context menu of one Library item and carries out what its entries ask for. menu()
 * adds the common entries and takes the middle part from addMediaPart or addImagePart, by the
 * item's kind. Image entries load the picture through withImage, which calls back once it is read;
 * media entries pass a file path on instead. The handlers hold copies of the item's data but plain
 * references to the store and the navigator, so both must outlive the menu and the loads it has
 * started.
 */
#include "library/HistoryActions.h"

#include "core/Prefs.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "design/Symbols.h"
#include "export/ImageExport.h"
#include "history/HistoryItemFiles.h"
#include "history/HistoryStore.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/Transcription.h"
#include "library/LibraryTagPrompt.h"
#include "platform/desktop/FolderReveal.h"
#include "util/MediaFiles.h"
#include "util/SystemColors.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent>

namespace HistoryActions {
namespace {

constexpr double kConfirmSeconds = 1.6;
const char* const kCheck = "checkmark.circle.fill";

// The context for continuations of asynchronous work. It outlives menus and windows, so a result
// still arrives, on the application's thread, after the menu that asked for it is gone.
QObject* application() {
    return QCoreApplication::instance();
}

// Each handler loads the picture anew when it is triggered, so building the menu reads no picture.
// The menu is only the receiver of the click; the load is tied to `context`, the application, and
// goes on when the menu is deleted right after the click.
void addImagePart(QMenu* menu, const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    QObject* context = application();
    menu->addAction(QStringLiteral("Copy"), menu, [item, &store, context] {
        withImage(item, store, context, [](const ScreenImage& image) {
            ImageExport::copyToPasteboard(image).then(application(), [] {
                HUD::show(QStringLiteral("Copied to clipboard"), kCheck, kConfirmSeconds);
            });
        });
    });
    menu->addAction(QStringLiteral("Annotate"), menu,
                    [item, &store, &navigator] { annotate(item, store, navigator); });
    menu->addAction(QStringLiteral("Pin to Screen"), menu, [item, &store, &navigator, context] {
        withImage(item, store, context,
                  [&navigator](const ScreenImage& image) { navigator.pin(image); });
    });
    menu->addAction(QStringLiteral("Copy Text (OCR)"), menu, [item, &store, &navigator, context] {
        // The continuation runs after this handler has returned, so it takes its own copy of the
        // id and not a reference into the captured item.
        withImage(item, store, context, [&navigator, id = item.id](const ScreenImage& image) {
            navigator.recognizeAndCopy(image, id);
        });
    });
    // The submenu belongs to the outer menu, and its entries use the outer menu as receiver too,
    // so all of them end together.
    QMenu* intelligence = menu->addMenu(QStringLiteral("Intelligence"));
    intelligence->addAction(
        QStringLiteral("Describe for Alt Text"), menu, [item, &store, &navigator, context] {
            withImage(item, store, context, [id = item.id, &navigator](const ScreenImage& image) {
                navigator.describe(image, id);
            });
        });
    intelligence->addAction(
        QStringLiteral("Ask About Screenshot…"), menu, [item, &store, &navigator, context] {
            withImage(item, store, context,
                      [&navigator](const ScreenImage& image) { navigator.ask(image); });
        });
    intelligence->addAction(
        QStringLiteral("Translate Text"), menu, [item, &store, &navigator, context] {
            withImage(item, store, context,
                      [&navigator](const ScreenImage& image) { navigator.translateText(image); });
        });
    menu->addAction(QStringLiteral("Save As…"), menu, [item, &store, context] {
        withImage(item, store, context, [&store](const ScreenImage& image) {
            ImageExport::saveWithPanel(image, store.defaults());
        });
    });
}

void addMediaPart(QMenu* menu, const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    // Resolved once, while the menu is built. Copy File and Save As use this file, the item's own;
    // the Studio and the trim entry go through recordingFile() instead. With fileName "a.mp4" and
    // sourceFileName "b.mp4", the copy is of a.mp4 while the Studio opens b.mp4.
    const QString file = itemFile(item, store);
    if (item.kind == CaptureKind::recording)
        menu->addAction(QStringLiteral("Open in Studio"), menu,
                        [item, &store, &navigator] { openInStudio(item, store, navigator); });
    menu->addAction(QStringLiteral("Trim and Export…"), menu,
                    [item, &store, &navigator] { trim(item, store, navigator); });
    menu->addAction(QStringLiteral("Copy File"), menu, [file] {
        MediaFiles::copyToPasteboard(file).then(application(), [] {
            HUD::show(QStringLiteral("Copied file"), kCheck, kConfirmSeconds);
        });
    });
    if (item.kind == CaptureKind::recording)
        menu->addAction(
            QStringLiteral("Transcribe and Summarize"), menu, [id = item.id, &navigator] {
                // Started from the event loop, so that the menu has closed first.
                QMetaObject::invokeMethod(
                    application(), [id, &navigator] { navigator.transcribeAndSummarize(id); },
                    Qt::QueuedConnection);
            });
    // The save directory is read at the click and not when the menu is built, so a preference
    // changed in between counts.
    menu->addAction(QStringLiteral("Save As…"), menu, [file, &store] {
        MediaFiles::saveWithPanel(file, Prefs::saveDirectory(store.defaults()));
    });
}

} // namespace

QString itemFile(const HistoryItem& item, const HistoryStore& store) {
    return store.filePath(item.fileName);
}

// Only an unset source name falls back to the item's own file. A name that is set but empty is
// passed to the store as it is.
QString recordingFile(const HistoryItem& item, const HistoryStore& store) {
    return store.filePath(item.sourceFileName.value_or(item.fileName));
}

// The menu owns its actions and submenus and is the receiver of their handlers, so deleting it
// removes them all. With a null `parent` nothing owns the menu, and the caller has to delete it.
QMenu* menu(const HistoryItem& item, HistoryStore& store, Navigator& navigator, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The label follows this copy of the item and stays as built, while the handler carries only
    // the id and leaves the change to the store.
    menu->addAction(item.isFavorite() ? QStringLiteral("Remove from Favorites")
                                      : QStringLiteral("Add to Favorites"),
                    menu, [id = item.id, &store] { store.toggleFavorite(id); });
    // `parent` can be held as a plain pointer because it owns the menu: once it is destroyed, this
    // handler is gone as well.
    menu->addAction(QStringLiteral("Add Tag…"), menu,
                    [item, &store, parent] { promptForTag(item, store, parent); });
    if (item.hasTags()) {
        QMenu* remove = menu->addMenu(QStringLiteral("Remove Tag"));
        // hasTags() has to be checked before the optional list is dereferenced. Each entry keeps
        // its own copy of the tag, as the loop variable does not last until the click.
        for (const QString& tag : *item.tags)
            remove->addAction(tag, menu, [tag, id = item.id, &store] { store.removeTag(tag, id); });
    }
    menu->addSeparator();
    if (CaptureKinds::isMedia(item.kind))
        addMediaPart(menu, item, store, navigator);
    else
        addImagePart(menu, item, store, navigator);
    // The path is resolved while the menu is built. An empty one, from a name the store does not
    // accept, makes the click do nothing.
    menu->addAction(QString::fromLatin1(FolderReveal::title), menu, [file = itemFile(item, store)] {
        if (file.isEmpty())
            return;
        FolderReveal::reveal(file, [](const QString& reason) {
            HUD::show(QStringLiteral("Can't show in folder"), reason,
                      QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        });
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"), menu,
                                      [item, &store, parent] { deleteItem(item, store, parent); });
    // Destructive: marked with a red trash symbol.
    remove->setIcon(Symbols::icon(QStringLiteral("trash"), SystemColors::color(SystemColor::red)));
    return menu;
}

void open(const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    switch (item.kind) {
    case CaptureKind::recording:
        openInStudio(item, store, navigator);
        return;
    case CaptureKind::gif:
        trim(item, store, navigator);
        return;
    // Takes every kind without a case of its own, so a new kind that is not a picture needs one
    // above.
    default:
        annotate(item, store, navigator);
        return;
    }
}

void openInStudio(const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    navigator.openStudio(recordingFile(item, store));
}

// Works on the recording file, so a GIF that has a source file opens that source; the flag still
// tells the editor that the item is a GIF.
void trim(const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    navigator.openVideoEditor(recordingFile(item, store), item.kind == CaptureKind::gif);
}

void annotate(const HistoryItem& item, HistoryStore& store, Navigator& navigator) {
    withImage(item, store, application(), [&navigator, id = item.id](const ScreenImage& image) {
        navigator.openEditor(image, id);
    });
}

void promptForTag(const HistoryItem& item, HistoryStore& store, QWidget* parent) {
    LibraryTagPrompt prompt(parent);
    // exec() runs an event loop of its own until the prompt closes, so `item` and `store` must
    // stay valid for that long. A cancelled prompt adds nothing.
    if (prompt.exec() == QDialog::Accepted)
        store.addTag(prompt.tag(), item.id);
}

void deleteItem(const HistoryItem& item, HistoryStore& store, QWidget* parent) {
    // The window may be closed while the files are being moved. The guarded pointer is null then,
    // and the question opens without a parent instead of using a dead one.
    QPointer<QWidget> owner = parent;
    store.deleteItem(item).then(application(), [owner](const QStringList& kept) {
        offerPermanentDeletion(kept,
                               QStringLiteral("Some files of this capture can't be moved to the "
                                              "Trash. Delete them permanently?"),
                               owner);
    });
}

void offerPermanentDeletion(const QStringList& kept, const QString& message, QWidget* parent) {
    // Lets callers hand over the list of refused files without checking it first.
    if (kept.isEmpty())
        return;
    // The desktop offers no trash for these files: they stay until the user agrees to
    // lose them.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Can't Move to Trash"),
                                message, QMessageBox::NoButton, parent);
    QPushButton* erase =
        box->addButton(QStringLiteral("Delete Permanently"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Keep Files"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only the erase button deletes; Keep Files leaves the files where they are. The removal runs
    // on a pool thread with its own copy of the list, as the box deletes itself on closing, and
    // its future is dropped, so no outcome is reported.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [erase, kept](QAbstractButton* button) {
        if (button == erase)
            (void)QtConcurrent::run([kept] { HistoryItemFiles::removeForGood(kept); });
    });
    // open() returns at once, which is why the box is on the heap and deletes itself when closed.
    box->open();
}

// `then` is called only with a picture that was read. An empty path returns without a message, an
// unreadable file shows one in the HUD, and if `context` is destroyed first the continuation does
// not run.
void withImage(const HistoryItem& item, const HistoryStore& store, QObject* context,
               std::function<void(const ScreenImage&)> then) {
    const QString path = itemFile(item, store);
    if (path.isEmpty())
        return;
    // The scale is copied here because `item` is a reference that may be gone by the time the load
    // ends.
    ImageExport::loadAsync(path).then(
        context, [scale = item.scale, then](const std::optional<ScreenImage>& image) {
            if (!image) {
                // A record whose picture never reached the disk (or was removed) says so.
                HUD::show(QStringLiteral("Picture missing"),
                          QStringLiteral("The picture of this capture is missing or unreadable."),
                          QStringLiteral("exclamationmark.triangle.fill"), 2.5);
                return;
            }
            // The loaded picture is const, so the item's scale is set on a copy, replacing the one
            // it was loaded with.
            ScreenImage copy = *image;
            copy.scale = scale;
            then(copy);
        });
}

} // namespace HistoryActions
