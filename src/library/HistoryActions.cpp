#include "library/HistoryActions.h"

#include "annotate/AnnotateWindowController.h"
#include "capture/CaptureCoordinator.h"
#include "design/HUD.h"
#include "design/Symbols.h"
#include "export/ImageExport.h"
#include "history/HistoryItemFiles.h"
#include "history/HistoryStore.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/Transcription.h"
#include "library/LibraryTagPrompt.h"
#include "pin/PinController.h"
#include "platform/desktop/FolderReveal.h"
#include "recording/VideoEditorWindowController.h"
#include "studio/StudioWindowController.h"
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

QObject* application() {
    return QCoreApplication::instance();
}

void addImagePart(QMenu* menu, const HistoryItem& item, HistoryStore& store) {
    QObject* context = application();
    menu->addAction(QStringLiteral("Copy"), menu, [item, &store, context] {
        withImage(item, store, context, [](const ScreenImage& image) {
            ImageExport::copyToPasteboard(image).then(application(), [] {
                HUD::show(QStringLiteral("Copied to clipboard"), kCheck, kConfirmSeconds);
            });
        });
    });
    menu->addAction(QStringLiteral("Annotate"), menu, [item, &store] { annotate(item, store); });
    menu->addAction(QStringLiteral("Pin to Screen"), menu, [item, &store, context] {
        withImage(item, store, context,
                  [](const ScreenImage& image) { PinController::pin(image); });
    });
    menu->addAction(QStringLiteral("Copy Text (OCR)"), menu, [item, &store, context] {
        withImage(item, store, context, [id = item.id](const ScreenImage& image) {
            CaptureCoordinator::shared().recognizeAndCopy(image, id);
        });
    });
    QMenu* intelligence = menu->addMenu(QStringLiteral("Intelligence"));
    intelligence->addAction(QStringLiteral("Describe for Alt Text"), menu, [item, &store, context] {
        withImage(item, store, context, [id = item.id](const ScreenImage& image) {
            IntelligenceActions::describe(image, id);
        });
    });
    intelligence->addAction(QStringLiteral("Ask About Screenshot…"), menu, [item, &store, context] {
        withImage(item, store, context,
                  [](const ScreenImage& image) { IntelligenceActions::ask(image); });
    });
    intelligence->addAction(QStringLiteral("Translate Text"), menu, [item, &store, context] {
        withImage(item, store, context,
                  [](const ScreenImage& image) { IntelligenceActions::translateText(image); });
    });
    menu->addAction(QStringLiteral("Save As…"), menu, [item, &store, context] {
        withImage(item, store, context,
                  [](const ScreenImage& image) { ImageExport::saveWithPanel(image); });
    });
}

void addMediaPart(QMenu* menu, const HistoryItem& item, HistoryStore& store) {
    const QString file = itemFile(item, store);
    if (item.kind == CaptureKind::recording)
        menu->addAction(QStringLiteral("Open in Studio"), menu,
                        [item, &store] { openInStudio(item, store); });
    menu->addAction(QStringLiteral("Trim and Export…"), menu,
                    [item, &store] { trim(item, store); });
    menu->addAction(QStringLiteral("Copy File"), menu, [file] {
        MediaFiles::copyToPasteboard(file).then(application(), [] {
            HUD::show(QStringLiteral("Copied file"), kCheck, kConfirmSeconds);
        });
    });
    if (item.kind == CaptureKind::recording)
        menu->addAction(QStringLiteral("Transcribe and Summarize"), menu, [item, &store] {
            // Started from the event loop, so that the menu has closed first.
            QMetaObject::invokeMethod(
                application(),
                [item, &store] { Transcription::transcribeAndSummarize(item, store); },
                Qt::QueuedConnection);
        });
    menu->addAction(QStringLiteral("Save As…"), menu, [file] { MediaFiles::saveWithPanel(file); });
}

} // namespace

QString itemFile(const HistoryItem& item, const HistoryStore& store) {
    return store.filePath(item.fileName);
}

QString recordingFile(const HistoryItem& item, const HistoryStore& store) {
    return store.filePath(item.sourceFileName.value_or(item.fileName));
}

QMenu* menu(const HistoryItem& item, HistoryStore& store, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(item.isFavorite() ? QStringLiteral("Remove from Favorites")
                                      : QStringLiteral("Add to Favorites"),
                    menu, [id = item.id, &store] { store.toggleFavorite(id); });
    menu->addAction(QStringLiteral("Add Tag…"), menu,
                    [item, &store, parent] { promptForTag(item, store, parent); });
    if (item.hasTags()) {
        QMenu* remove = menu->addMenu(QStringLiteral("Remove Tag"));
        for (const QString& tag : *item.tags)
            remove->addAction(tag, menu, [tag, id = item.id, &store] { store.removeTag(tag, id); });
    }
    menu->addSeparator();
    if (CaptureKinds::isMedia(item.kind))
        addMediaPart(menu, item, store);
    else
        addImagePart(menu, item, store);
    menu->addAction(QString::fromLatin1(FolderReveal::title), menu, [file = itemFile(item, store)] {
        if (!file.isEmpty())
            FolderReveal::reveal(file);
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"), menu,
                                      [item, &store, parent] { deleteItem(item, store, parent); });
    // Destructive: marked with a red trash symbol.
    remove->setIcon(Symbols::icon(QStringLiteral("trash"), SystemColors::color(SystemColor::red)));
    return menu;
}

void open(const HistoryItem& item) {
    open(item, HistoryStore::shared());
}

void open(const HistoryItem& item, HistoryStore& store) {
    switch (item.kind) {
    case CaptureKind::recording:
        openInStudio(item, store);
        return;
    case CaptureKind::gif:
        trim(item, store);
        return;
    default:
        annotate(item, store);
        return;
    }
}

void openInStudio(const HistoryItem& item, HistoryStore& store) {
    StudioWindowController::open(recordingFile(item, store));
}

void trim(const HistoryItem& item, HistoryStore& store) {
    VideoEditorWindowController::open(recordingFile(item, store), item.kind == CaptureKind::gif);
}

void annotate(const HistoryItem& item, HistoryStore& store) {
    withImage(item, store, application(), [id = item.id](const ScreenImage& image) {
        AnnotateWindowController::open(image, id);
    });
}

void promptForTag(const HistoryItem& item, HistoryStore& store, QWidget* parent) {
    LibraryTagPrompt prompt(parent);
    if (prompt.exec() == QDialog::Accepted)
        store.addTag(prompt.tag(), item.id);
}

void deleteItem(const HistoryItem& item, HistoryStore& store, QWidget* parent) {
    QPointer<QWidget> owner = parent;
    store.deleteItem(item).then(application(), [owner](const QStringList& kept) {
        offerPermanentDeletion(kept,
                               QStringLiteral("Some files of this capture can't be moved to the "
                                              "Trash. Delete them permanently?"),
                               owner);
    });
}

void offerPermanentDeletion(const QStringList& kept, const QString& message, QWidget* parent) {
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
    QObject::connect(box, &QMessageBox::buttonClicked, box, [erase, kept](QAbstractButton* button) {
        if (button == erase)
            (void)QtConcurrent::run([kept] { HistoryItemFiles::removeForGood(kept); });
    });
    box->open();
}

void withImage(const HistoryItem& item, const HistoryStore& store, QObject* context,
               std::function<void(const ScreenImage&)> then) {
    const QString path = itemFile(item, store);
    if (path.isEmpty())
        return;
    QtConcurrent::run([path] {
        return ImageExport::load(path);
    }).then(context, [scale = item.scale, then](const std::optional<ScreenImage>& image) {
        if (!image)
            return;
        ScreenImage copy = *image;
        copy.scale = scale;
        then(copy);
    });
}

} // namespace HistoryActions
