/*
 * Runs one annotation editor from opening to closing: it owns the document and the window, binds
 * the actions to its methods and delivers the image to files, the clipboard, the library or a
 * caller. revision_ counts edits; a save notes the count before a worker writes, and
 * markExported() accepts the result only if the count is unchanged. A close first passes
 * windowShouldClose(), which may put a question to the user, and then windowWillClose(), which
 * hands over the image once and schedules the controller's deletion. Continuations that touch the
 * controller or its window run with it as their context.
 */
#include "annotate/window/AnnotateWindowController.h"

#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/ProjectFile.h"
#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarStyleButton.h"
#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowFiles.h"
#include "annotate/window/AnnotateWindowGeometry.h"
#include "annotate/window/AnnotateWindowWriteBack.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "design/WindowKeeper.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "platform/overlay/InputGrab.h"
#include "platform/session/HeapMemory.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtConcurrent>

namespace {

const QString kDoneSymbol = QStringLiteral("checkmark.circle.fill");
const QString kFailSymbol = QStringLiteral("exclamationmark.triangle.fill");
constexpr double kDoneSeconds = 1.6;
constexpr double kFailSeconds = 2.5;

const QString kWindowKind = QStringLiteral("annotate");
// The open panel of "Open Image in Annotate", kept while it is open.
const QString kOpenPanelKind = QStringLiteral("annotate-open-panel");

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// waitForFinished() rethrows what the worker threw, and the exception becomes a message here. An
// empty return stands for success, so callers ask for the future's result only after seeing one.
QString messageOf(QFuture<QString> future) {
    try {
        future.waitForFinished();
    } catch (...) {
        return failureMessage(std::current_exception());
    }
    return {};
}

// The file of the open panel: image files by their extensions, and projects.
QString openFilter() {
    return QStringLiteral("Images and projects (*.png *.jpg *.jpeg *.jpe *.heic *.heif *.gif "
                          "*.bmp *.tif *.tiff *.webp *.%1);;All files (*)")
        .arg(ProjectFile::fileExtension);
}

} // namespace

// ---- opening

AnnotateWindowController::AnnotateWindowController(const Services& services,
                                                   std::unique_ptr<AnnotateDocument> doc,
                                                   const ScreenImage& original,
                                                   HistoryStore* library,
                                                   std::optional<QUuid> historyID,
                                                   CloseCallback onClose, QObject* onCloseOwner)
    : services_(services)
    , doc_(std::move(doc))
    , library_(library)
    , historyID_(library ? historyID : std::nullopt)
    , onClose_(std::move(onClose))
    , onCloseOwner_(onCloseOwner)
    , hasOnCloseOwner_(onCloseOwner != nullptr)
    , original_(historyID_ ? original : ScreenImage()) {
    // Any change to the picture's content raises the count: base image, marks or background.
    // Changes of tool or selection are not counted, since they do not alter what an export
    // contains.
    for (auto signal : {&AnnotateDocument::baseChanged, &AnnotateDocument::annotationsChanged,
                        &AnnotateDocument::backgroundChanged})
        connect(doc_.get(), signal, this, [this] { ++revision_; });

    AnnotateActions actions;
    actions.copy = [this] { copy(); };
    actions.save = [this] { saveImage(); };
    actions.saveAs = [this] { saveImageAs(); };
    actions.pin = [this] { pinImage(); };
    actions.ocr = [this] { recognizeText(); };
    // canvas_ is not set yet at this point. The lambdas read it when they run, which must be after
    // the window below has been built.
    actions.applyCrop = [this] { canvas_->applyCrop(); };
    actions.saveProject = [this] { saveProject(); };
    actions.drag = [this] { return dragData(); };
    actions.focusCanvas = [this] { canvas_->setFocus(Qt::OtherFocusReason); };
    actions.revertToOriginal = [this] { revertToOriginal(); };
    actions.canRevertToOriginal = [this] { return !keptOriginalPath().isEmpty(); };
    // The model's commands name no library item: alt text is copied but stored nowhere.
    actions.describe = [this] { services_.navigator->describe(doc_->flattened(), std::nullopt); };
    actions.ask = [this] { services_.navigator->ask(doc_->flattened()); };
    actions.translateText = [this] { services_.navigator->translateText(doc_->flattened()); };
    actions.intelligenceAvailable = [this] { return services_.navigator->intelligenceAvailable(); };
    // The engines are asked for when a run starts, not when the editor opens.
    actions.detect = [engines = services_.engines](const QImage& image,
                                                   const QSet<SensitiveDetector::Kind>& kinds) {
        return SensitiveDetector::detect(image, kinds, engines());
    };
    actions.colorSources.still = services_.captureScreen;
    actions.colorSources.grab = [] { return InputGrab::create(); };
    actions_ = AnnotateActions::guardedBy(this, actions);

    // The actions must be complete before this line: building the window already calls
    // canRevertToOriginal, to decide whether the menu item shows. That action may therefore use
    // the library and the history id, but neither window_ nor canvas_.
    window_ = std::make_unique<AnnotateWindow>(*doc_, actions_, services_.windows->menuCommands());
    canvas_ = &window_->canvas();
    window_->setCloseHandlers([this] { return windowShouldClose(); },
                              [this] { windowWillClose(); });

    // The first frame is worked out from the base image's size and scale and the area of the
    // screen that holds the pointer.
    const QRectF visible(
        WindowKeeper::area(WindowKeeper::Placement::pointerScreen, QRect(0, 0, 1440, 900)));
    const ScreenImage& base = doc_->base();
    window_->setGeometry(
        AnnotateWindowGeometry::frame(base.image.size(), base.scale, visible).toRect());
}

AnnotateWindowController::~AnnotateWindowController() {
    // The window (and the canvas in it) goes before the document it shows.
    window_.reset();
    // The document's history and pixmaps go with it: their pages go back to the system.
    HeapMemory::trimSoon();
}

// Opens an image that may belong to a library item. The image serves twice, as the document's base
// and as the original handed to the write-back at closing. The constructor keeps that second
// reference only when there is a history id.
AnnotateWindowController*
AnnotateWindowController::open(const Services& services, HistoryStore& library,
                               const ScreenImage& image, std::optional<QUuid> historyID,
                               CloseCallback onClose, QObject* onCloseOwner) {
    auto doc = std::make_unique<AnnotateDocument>(image, *services.defaults, *services.pictures);
    return show(std::unique_ptr<AnnotateWindowController>(new AnnotateWindowController(
        services, std::move(doc), image, &library, historyID, std::move(onClose), onCloseOwner)));
}

// Opens an image that belongs to no library item. Closing then writes nothing back, and the result
// reaches the caller only if onClose is given.
AnnotateWindowController* AnnotateWindowController::open(const Services& services,
                                                         const ScreenImage& image,
                                                         CloseCallback onClose,
                                                         QObject* onCloseOwner) {
    auto doc = std::make_unique<AnnotateDocument>(image, *services.defaults, *services.pictures);
    return show(std::unique_ptr<AnnotateWindowController>(new AnnotateWindowController(
        services, std::move(doc), image, nullptr, std::nullopt, std::move(onClose), onCloseOwner)));
}

AnnotateWindowController*
AnnotateWindowController::show(std::unique_ptr<AnnotateWindowController> controller) {
    // Ownership leaves the unique_ptr here. From now on the controller keeps itself alive until
    // windowWillClose() calls deleteLater(), so callers must not delete the pointer they receive.
    AnnotateWindowController* c = controller.release();
    AnnotateWindow* window = c->window_.get();
    // The style button's centre in the window, which the window manager may still move.
    c->services_.windows->opened(c, window, kWindowKind, {}, [window] {
        const QWidget* style = window->toolbar().styleButton();
        const QPoint centre = style->mapTo(window, style->rect().center());
        return QJsonObject{{"windowID", QString::number(window->winId())},
                           {"styleX", centre.x()},
                           {"styleY", centre.y()}};
    });
    // Puts the keyboard on the canvas rather than on the first toolbar control.
    c->canvas_->setFocus(Qt::ActiveWindowFocusReason);
    return c;
}

// Projects are read by a worker and other files by loadAsync(). Both continuations use qApp as
// context, so the windows are created on the application's thread. A failure shows a message and
// ends in a null controller, which callers have to expect.
QFuture<AnnotateWindowController*> AnnotateWindowController::open(const Services& services,
                                                                  const QString& path) {
    if (ProjectFile::isProjectPath(path)) {
        // The contents travel in a shared pointer, so passing them through the future does not
        // copy them.
        return QtConcurrent::run([path] {
                   return std::make_shared<ProjectFile::Contents>(ProjectFile::read(path));
               })
            .then(qApp,
                  [services, path](QFuture<std::shared_ptr<ProjectFile::Contents>> read)
                      -> AnnotateWindowController* {
                      std::shared_ptr<ProjectFile::Contents> contents;
                      // The continuation takes the future rather than its value. With a value
                      // parameter it would be skipped when the read throws, and no message would
                      // appear; here result() rethrows inside the try block.
                      try {
                          contents = read.result();
                      } catch (const UserError& error) {
                          HUD::show("Could not open project", error.message(), kFailSymbol,
                                    kFailSeconds);
                          // A UserError brings its own text to show; for other exceptions the
                          // message names the file.
                          return nullptr;
                      } catch (const std::exception&) {
                          HUD::show("Could not open project", fileName(path), kFailSymbol,
                                    kFailSeconds);
                          return nullptr;
                      }
                      // The project's marks and background make no undo step and no change, so
                      // closing an untouched project asks nothing.
                      auto* c = show(
                          std::unique_ptr<AnnotateWindowController>(new AnnotateWindowController(
                              services,
                              AnnotateDocument::fromProject(*contents, *services.defaults,
                                                            *services.pictures),
                              contents->image, nullptr, std::nullopt, {}, nullptr)));
                      // Only projectURL_ is set. savedURL_ stays empty, so saving the image goes
                      // to the default location and cannot overwrite the project file.
                      c->projectURL_ = path;
                      c->window_->setWindowTitle(fileName(path));
                      return c;
                  });
    }
    return ImageExport::loadAsync(path).then(
        qApp,
        [services, path](const std::optional<ScreenImage>& image) -> AnnotateWindowController* {
            if (!image || image->isNull()) {
                HUD::show("Could not open image", fileName(path), kFailSymbol, kFailSeconds);
                return nullptr;
            }
            // This uses the overload without a library, so the file's image is not tied to an
            // item.
            auto* c = open(services, *image);
            // Makes the opened file the target of the next save.
            c->savedURL_ = path;
            c->window_->setWindowTitle(fileName(path));
            return c;
        });
}

void AnnotateWindowController::openFromFile(const Services& services) {
    // One open panel at a time: asking again brings the open one forward rather than
    // stacking another (each holds a folder model with a thread of its own).
    if (auto* shown = qobject_cast<QFileDialog*>(services.windows->find(kOpenPanelKind));
        shown && shown->isVisible()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    // Not modal on the application: the dialog answers through a signal, so no nested event
    // loop runs and other windows keep working.
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Open Image in Annotate"),
                                   QDir::homePath(), openFilter());
    // A dialog may still be on record although it is no longer visible. It is dropped from the
    // keeper before the new one is kept under the same kind.
    services.windows->forget(services.windows->find(kOpenPanelKind));
    services.windows->keep(dialog, kOpenPanelKind);
    dialog->setObjectName(QStringLiteral("annotateOpenDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The services are captured by value, because this function has long returned when the user
    // picks a file.
    QObject::connect(dialog, &QFileDialog::fileSelected, qApp,
                     [services](const QString& path) { open(services, path); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// ---- commands

ScreenImage AnnotateWindowController::exportImage() {
    // Text still being typed is not yet a mark in the document, so it is committed first or the
    // image would lack it. The commit can itself count as an edit, so callers read revision_ after
    // this call and not before.
    canvas_->commitTextEditing();
    return doc_->flattened();
}

// Marks the state as exported only if nothing was edited since the image was taken. If a save
// starts at revision 5 and a mark is moved during the write, revision_ is 6 when 5 arrives here,
// and the document still counts as unexported.
void AnnotateWindowController::markExported(quint64 revision) {
    if (revision == revision_)
        doc_->setExportedCurrentState(true);
}

void AnnotateWindowController::copy() {
    const ScreenImage image = exportImage();
    // Marks the state at once instead of waiting for the clipboard. No edit can come between
    // taking the image and this line, so the revision matches.
    markExported(revision_);
    ImageExport::copyToPasteboard(image).then(
        this, [] { HUD::show("Copied to clipboard", kDoneSymbol, kDoneSeconds); });
}

// Chooses among three targets: the default location when there is no file yet, the known file when
// its format can be written, and otherwise a panel. `done` is optional and hears the outcome, and
// saveFinished is emitted as well.
void AnnotateWindowController::saveImage(std::function<void(bool)> done) {
    const ScreenImage image = exportImage();
    const quint64 revision = revision_;
    if (savedURL_.isEmpty()) {
        QFuture<QString> write = ImageExport::saveToDefaultLocationAsync(
            image, QStringLiteral("Screenshot"), doc_->defaults());
        // With `this` as context the continuation runs on the controller's thread and is dropped
        // if the controller is gone by then. It takes the future itself, so that a failed write
        // arrives as an exception to be read by messageOf().
        write.then(this, [this, revision, done](QFuture<QString> f) {
            const QString error = messageOf(f);
            if (error.isEmpty())
                saved(f.result(), revision, done);
            else
                saveFailed(error, done);
        });
        return;
    }
    const auto format = AnnotateWindowFiles::formatForSavedFile(savedURL_);
    if (!format) {
        // An opened file in a format the editor cannot write keeps its bytes: the image
        // goes to a file of the user's choosing instead.
        saveImageAs(std::move(done));
        return;
    }
    const QString path = savedURL_;
    // The worker gets copies and nothing of the controller, so the user can go on editing during
    // the write. It returns the path it wrote, which saved() then records.
    QtConcurrent::run([image, path, format = *format] {
        AnnotateWindowFiles::writeImage(image, path, format);
        return path;
    }).then(this, [this, revision, done](QFuture<QString> f) {
        const QString error = messageOf(f);
        if (error.isEmpty())
            saved(f.result(), revision, done);
        else
            saveFailed(error, done);
    });
}

void AnnotateWindowController::saveImageAs(std::function<void(bool)> done) {
    const ScreenImage image = exportImage();
    const quint64 revision = revision_;
    QString suggested;
    if (!savedURL_.isEmpty()) {
        const QFileInfo info(savedURL_);
        // A name in a writable format is offered unchanged. Otherwise only the last extension is
        // replaced: an unwritable trip.day1.xyz is offered as trip.day1 with the extension of the
        // preferred format.
        suggested = AnnotateWindowFiles::formatForSavedFile(savedURL_)
                        ? info.fileName()
                        : info.completeBaseName() + "." +
                              ImageExport::fileExtension(Prefs::imageFormat(doc_->defaults()));
    }
    ImageExport::saveWithPanel(image, doc_->defaults(), suggested, window_.get())
        .then(this, [this, revision, done](const std::optional<QString>& path) {
            if (path) {
                saved(*path, revision, done);
            } else {
                // A cancelled panel or a failed write changes nothing.
                if (done)
                    done(false);
                Q_EMIT saveFinished(false);
            }
        });
}

// Common end of the successful image saves. The written path becomes the target of the next save,
// so after Save As the editor continues with the new file.
void AnnotateWindowController::saved(const QString& path, quint64 revision,
                                     const std::function<void(bool)>& done) {
    savedURL_ = path;
    window_->setWindowTitle(fileName(path));
    // Must come before `done`, because the callback of the closing prompt tests
    // exportedCurrentState() to decide whether the window may close.
    markExported(revision);
    HUD::show("Saved", fileName(path), kDoneSymbol, kDoneSeconds);
    if (done)
        done(true);
    // `done` may have closed the window, which schedules the controller's deletion. As that
    // deletion is deferred, the object still exists for this signal.
    Q_EMIT saveFinished(true);
}

// The target file and the exported mark stay as they were, so a later close can still ask.
void AnnotateWindowController::saveFailed(const QString& message,
                                          const std::function<void(bool)>& done) {
    HUD::show("Could not save", message, kFailSymbol, kFailSeconds);
    if (done)
        done(false);
    Q_EMIT saveFinished(false);
}

// Writes the editable form: base image, marks and background separately, not the flattened
// picture.
void AnnotateWindowController::saveProject() {
    canvas_->commitTextEditing();
    QString folder;
    if (!projectURL_.isEmpty())
        folder = QFileInfo(projectURL_).absolutePath();
    else
        folder = Prefs::saveDirectory(doc_->defaults());
    // The suggested name comes from the project if there is one, then from the saved image, and
    // only then is it the fixed word. A picture saved as shot.png suggests shot.
    QString name = QStringLiteral("Annotation");
    if (!projectURL_.isEmpty())
        name = QFileInfo(projectURL_).completeBaseName();
    else if (!savedURL_.isEmpty())
        name = QFileInfo(savedURL_).completeBaseName();

    QFileDialog dialog(window_.get(), QStringLiteral("Save as Project"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Vistrel project (*.%1)").arg(ProjectFile::fileExtension));
    dialog.setDefaultSuffix(ProjectFile::fileExtension);
    dialog.setDirectory(folder);
    dialog.selectFile(name + "." + ProjectFile::fileExtension);
    // Cancelling leaves everything as it was and emits no signal.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();

    // Everything the worker needs is read together, after the dialog's event loop has ended. The
    // revision thus belongs to exactly the data being written, even if the document changed while
    // the dialog was up.
    const ScreenImage base = doc_->base();
    const QList<Annotation> marks = doc_->annotations();
    const auto background = doc_->background();
    const quint64 revision = revision_;
    QtConcurrent::run([path, base, marks, background] {
        ProjectFile::make(base, marks, background).write(path);
        return path;
    }).then(this, [this, revision](QFuture<QString> f) {
        const QString error = messageOf(f);
        if (!error.isEmpty()) {
            HUD::show("Could not save project", error, kFailSymbol, kFailSeconds);
            Q_EMIT saveFinished(false);
            return;
        }
        // Only projectURL_ changes; the target for saving the image stays separate.
        projectURL_ = f.result();
        // A written project counts as an export, so closing afterwards asks nothing unless there
        // was another edit.
        markExported(revision);
        HUD::show("Project saved", fileName(projectURL_), kDoneSymbol, kDoneSeconds);
        Q_EMIT saveFinished(true);
    });
}

// Pinning includes text still being typed but does not mark the state as exported, so a later
// close can still ask to save.
void AnnotateWindowController::pinImage() {
    services_.navigator->pin(exportImage());
}

void AnnotateWindowController::recognizeText() {
    // The recognition keeps its own copy of the image and reports by itself. No library id:
    // the text of an edited image is not the item's text until the edit is written back.
    services_.navigator->recognizeAndCopy(doc_->flattened(), std::nullopt);
}

// Empty when the image has no library item, when the item is no longer in the library, or when no
// original path is found for it. The item is looked up on each call, because it can be removed
// while the editor is open.
QString AnnotateWindowController::keptOriginalPath() const {
    if (!historyID_)
        return {};
    const auto item = library_->item(*historyID_);
    return item ? AnnotateWindowWriteBack::originalPath(*library_, *item) : QString();
}

void AnnotateWindowController::revertToOriginal() {
    const QString path = keptOriginalPath();
    if (path.isEmpty())
        return;
    // The item can be dereferenced here because a path that is not empty proves that the id is set
    // and the item was found just now.
    const double scale = library_->item(*historyID_)->scale;
    canvas_->commitTextEditing();
    ImageExport::loadAsync(path).then(
        this, [this, path, scale](const std::optional<ScreenImage>& loaded) {
            if (!loaded || loaded->isNull()) {
                HUD::show("Could not revert", fileName(path), kFailSymbol, kFailSeconds);
                Q_EMIT revertFinished(false);
                return;
            }
            // The item's scale, as the library shows it; the file's resolution may say less.
            ScreenImage original = *loaded;
            // A scale of zero or less is ignored and the file's own is kept. With 2 in the library
            // and 1 from the file, the image is shown at 2.
            if (scale > 0)
                original.scale = scale;
            doc_->revertTo(original);
            Q_EMIT revertFinished(true);
        });
}

std::unique_ptr<QMimeData> AnnotateWindowController::dragData() {
    const ScreenImage image = exportImage();
    const quint64 revision = revision_;
    // The file must exist when the drag starts, so it is written here.
    const auto path =
        ImageExport::temporaryFile(image, QStringLiteral("Screenshot"), doc_->defaults());
    // If the file could not be written the drag gets empty data, and the state is not marked as
    // exported.
    if (!path)
        return std::make_unique<QMimeData>();
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile(*path)});
    markExported(revision);
    return mime;
}

// ---- closing

bool AnnotateWindowController::closeReceiverAlive() const {
    // True when there is a callback and its owner, if one was named, still exists. The separate
    // flag is needed because a null owner alone could mean either that none was given or that it
    // has been destroyed, and only the second forbids the call.
    return onClose_ && (!hasOnCloseOwner_ || onCloseOwner_);
}

bool AnnotateWindowController::libraryReceives() const {
    // library_ needs no test of its own: the constructor drops the history id when there is no
    // library. An item deleted in the meantime makes this false, and the user is then asked
    // instead.
    return historyID_ && library_->item(*historyID_).has_value();
}

bool AnnotateWindowController::windowShouldClose() {
    // Commits open text first, so that it counts as a change in the test below.
    canvas_->commitTextEditing();
    // No question is needed when the user has already decided, when a caller or the library will
    // receive the image, when nothing changed, or when the present state was exported. What
    // remains are changes that would be lost.
    if (closeAllowed_ || closeReceiverAlive() || libraryReceives() || !doc_->hasChanges() ||
        doc_->exportedCurrentState())
        return true;
    askBeforeClosing();
    // This close is refused in any case. If the user agrees, the prompt's handler closes the
    // window again later.
    return false;
}

void AnnotateWindowController::askBeforeClosing() {
    // A second attempt to close brings the open question forward instead of adding another.
    if (prompt_) {
        prompt_->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Annotate"),
                                QStringLiteral("Save your annotations?"), QMessageBox::NoButton,
                                window_.get());
    box->setInformativeText(
        QStringLiteral("Your changes will be lost if you don't save or copy them."));
    QPushButton* save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box->addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    prompt_ = box;
    // Cancel matches neither branch, so the window simply stays open.
    connect(box, &QMessageBox::buttonClicked, this, [this, save, discard](QAbstractButton* b) {
        if (b == discard) {
            // Set before close(), because that call runs windowShouldClose() again and would
            // otherwise bring the question back.
            closeAllowed_ = true;
            window_->close();
        } else if (b == save) {
            // Closes only when the image was written; a failure has shown its message and
            // the window stays.
            saveImage([this](bool ok) {
                // A successful write is not enough: if the user edited during it, the saved file
                // lacks that edit, the exported mark stays off and the window remains open.
                if (ok && doc_->exportedCurrentState()) {
                    closeAllowed_ = true;
                    window_->close();
                }
            });
        }
    });
    // open() returns immediately and the answer comes through buttonClicked, so the close event
    // that led here can finish.
    box->open();
}

void AnnotateWindowController::windowWillClose() {
    // The hand-over below must happen once, however often a close is reported.
    if (closed_)
        return;
    closed_ = true;
    if (prompt_)
        prompt_->close();
    // The caller receives the image even if nothing changed, together with a flag that says so.
    // The library is written only after a change.
    const bool changed = doc_->hasChanges();
    const bool toCaller = closeReceiverAlive();
    const bool toLibrary = changed && historyID_;
    // Flattening is skipped when nobody is to receive the image.
    if (toCaller || toLibrary) {
        const ScreenImage image = doc_->flattened();
        if (toLibrary)
            AnnotateWindowWriteBack::write(*library_, *historyID_, image, original_);
        if (toCaller)
            onClose_(image, changed);
    }
    // Drops the callback now, so that whatever it captured is released without waiting for the
    // controller's deletion.
    onClose_ = nullptr;
    services_.windows->closed(this);
    // Deletion has to be deferred: this runs inside the window's closeEvent(), and deleting the
    // controller here would destroy the window while it is still handling the event.
    deleteLater();
}
