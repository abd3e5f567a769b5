// The actions of a quick-access card's buttons.
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCard.h"
#include "quickaccess/QuickAccessManager.h"
#include "util/MediaFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QtConcurrent>

namespace {
const QString kDone = QStringLiteral("checkmark.circle.fill");
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

// The result of a finished future, or none with `error` set.
template <typename T> std::optional<T> outcome(QFuture<T>& future, QString& error) {
    // result() throws again what the background work threw, so a failure arrives here as an
    // exception and leaves as text in `error`.
    try {
        return future.result();
    } catch (...) {
        error = failureMessage(std::current_exception());
        return std::nullopt;
    }
}

void writeBack(HistoryStore& store, const std::optional<QUuid>& historyID,
               const ScreenImage& image) {
    // Without an id there is no library item to update.
    if (!historyID)
        return;
    // An item deleted meanwhile is skipped without a message.
    if (const auto item = store.item(*historyID))
        store.replaceImage(*item, image);
}
} // namespace

std::optional<QString> QuickAccessCard::existingSavedFile() const {
    // The disk is asked each time, because the file may be moved or deleted after saving; such a
    // path counts as not saved.
    if (entry_.savedURL && QFileInfo(*entry_.savedURL).isFile())
        return entry_.savedURL;
    return std::nullopt;
}

void QuickAccessCard::copy() {
    if (!entry_.media) {
        // When this gives none, the message is already on screen, so callers just stop. Here that
        // also skips finishAction, and the card stays open.
        const auto image = imageForAction();
        if (!image)
            return;
        ImageExport::copyToPasteboard(*image);
        HUD::show(QStringLiteral("Copied to clipboard"), QString(), kDone, 1.6);
    } else {
        // The saved copy when it is still there, else the library's file.
        MediaFiles::copyToPasteboard(existingSavedFile().value_or(entry_.media->fileURL));
        HUD::show(entry_.media->isGIF ? QStringLiteral("Copied GIF file")
                                      : QStringLiteral("Copied video file"),
                  QStringLiteral("Paste it into Files, Mail, Slack, \u2026"), kDone, 1.6);
    }
    finishAction();
}

void QuickAccessCard::saved(const QString& path, const QString& title) {
    // While the file exists, existingSavedFile returns this path, which lets a media copy or a new
    // drag use it.
    entry_.savedURL = path;
    HUD::show(title, QFileInfo(path).fileName(), kDone, 1.6);
}

void QuickAccessCard::save(bool withPanel) {
    QPointer<QuickAccessCard> self(this);
    const auto folderTitle = [](const QString& path) {
        return QStringLiteral("Saved to ") + QFileInfo(path).dir().dirName();
    };
    const auto failed = [](const QString& error) {
        HUD::show(QStringLiteral("Could not save"), error, kWarning, 2.5);
    };
    if (entry_.media) {
        // Both ways give the same type of future, in which an empty path stands for a cancelled
        // panel. The background job gets its own copies of the two paths and does not touch the
        // card from its thread.
        QFuture<std::optional<QString>> work =
            withPanel
                ? MediaFiles::saveWithPanel(entry_.media->fileURL, Prefs::saveDirectory(defaults_))
                : QtConcurrent::run(
                      [source = entry_.media->fileURL, folder = Prefs::saveDirectory(defaults_)] {
                          return std::optional<QString>(MediaFiles::saveCopy(source, folder));
                      });
        // The card is the context, so this runs on the card's thread, and not at all if the card
        // is deleted first. Taking the future instead of its value lets the handler run after a
        // failure too.
        work.then(this, [this, folderTitle, failed](QFuture<std::optional<QString>> done) {
            QString error;
            const auto path = outcome(done, error);
            // Two optionals are nested: the outer one is empty after an exception, the inner one
            // after a cancel, hence the double dereference below.
            if (!path)
                return failed(error);
            if (!*path)
                return; // the panel was cancelled
            saved(**path, folderTitle(**path));
            finishAction();
        });
        return;
    }
    const auto full = imageForAction();
    if (!full)
        return;
    if (withPanel) {
        ImageExport::saveWithPanel(*full, defaults_)
            .then(this, [this](std::optional<QString> path) {
                // A cancelled panel leaves the card as it was, without a message.
                if (!path)
                    return;
                saved(*path, QStringLiteral("Saved"));
                finishAction();
            });
        return;
    }
    // The renaming step gets this copy, so it sees the picture that was saved even when the card's
    // image changes or is released meanwhile.
    const ScreenImage image = *full;
    ImageExport::saveToDefaultLocationAsync(image, QStringLiteral("Screenshot"), defaults_)
        .then(this, [this, image, folderTitle, failed](QFuture<QString> done) {
            QString error;
            const auto path = outcome(done, error);
            if (!path)
                return failed(error);
            // The path has to be stored before the renaming starts, since savedFileRenamed only
            // replaces a path that equals the old one.
            saved(*path, folderTitle(*path));
            if (IntelligencePrefs::smartFileNames.value(defaults_) && manager_ &&
                manager_->services.smartRename) {
                // The continuation hangs on the manager and not on the card, because finishAction
                // below does not wait for the new name and may close the card before it arrives.
                QPointer<QuickAccessManager> manager = manager_;
                manager_->services.smartRename(*path, image)
                    .then(manager_, [manager, from = *path](const QString& renamed) {
                        // An unchanged name leaves nothing to follow, and the first message
                        // stands.
                        if (renamed == from)
                            return;
                        // The card (or its remembered entry) follows the new name.
                        if (manager)
                            manager->savedFileRenamed(from, renamed);
                        HUD::show(QStringLiteral("Saved"), QFileInfo(renamed).fileName(), kDone,
                                  1.6);
                    });
            }
            finishAction();
        });
}

void QuickAccessCard::annotate() {
    autoClose_.stop();
    if (!manager_)
        return;
    if (entry_.media) {
        // For a GIF the editor gets the video it was made from, not the GIF file.
        manager_->navigator().openVideoEditor(entry_.media->sourceURL, entry_.media->isGIF);
        return;
    }
    const auto image = imageForAction();
    if (!image)
        return;
    // The editor can stay open longer than the card, so its callback holds guarded pointers and
    // its own copy of the id.
    QPointer<QuickAccessCard> self(this);
    QPointer<QuickAccessManager> manager = manager_;
    const std::optional<QUuid> historyID = entry_.historyID;
    // The editor writes a changed image back to the library item itself.
    manager_->navigator().openEditor(
        *image, historyID,
        [self, manager, historyID](const ScreenImage& image, bool changed) {
            if (!changed)
                return;
            // During the slide-out the card still exists, but its entry has been handed over. A
            // dismissed card therefore counts as gone, and the remembered entry is changed
            // instead.
            if (self && !self->isDismissed())
                self->setImage(image);
            else if (manager && historyID)
                manager->rememberedImageReplaced(*historyID, image);
        },
        manager_);
}

void QuickAccessCard::pin() {
    if (!manager_)
        return close();
    // When the image cannot be read, the message appears and the card closes all the same.
    if (const auto image = imageForAction())
        manager_->navigator().pin(*image);
    close(); // whatever "overlayCloseAfterAction" says
}

void QuickAccessCard::recognizeText() {
    if (!manager_)
        return;
    // There is no finishAction here: the card stays open while the text is read and afterwards.
    if (const auto image = imageForAction())
        manager_->navigator().recognizeAndCopy(*image, entry_.historyID);
}

void QuickAccessCard::openInStudio() {
    // Only a video goes on from here; for an image or a GIF the call does nothing.
    if (!entry_.media || entry_.media->isGIF || !manager_)
        return;
    manager_->navigator().openStudio(entry_.media->sourceURL);
    // Like a pin, this closes without asking the close-after-action setting.
    close();
}

void QuickAccessCard::redact() {
    if (entry_.media || !manager_ || !manager_->services.redact)
        return;
    const auto image = imageForAction();
    if (!image)
        return;
    // The timer stops only once there is an image to work on; after a failed read it keeps
    // running.
    autoClose_.stop();
    HUD::show(QStringLiteral("Redacting\u2026"), QString(), QStringLiteral("eye.slash"), 20);
    QPointer<QuickAccessCard> self(this);
    QPointer<QuickAccessManager> manager = manager_;
    const std::optional<QUuid> historyID = entry_.historyID;
    // Taken now, because the card may be gone when the result arrives, and its saved path with it.
    const std::optional<QString> savedAtStart = existingSavedFile();
    // The result lands even when the card was closed meanwhile: the library item and any
    // remembered entry get the redacted image, and the message replaces "Redacting…".
    manager_->services.redact(*image).then(
        manager_, [self, manager, historyID, savedAtStart](QFuture<ImageRedaction::Result> done) {
            QString error;
            const auto result = outcome(done, error);
            if (!result) {
                HUD::show(QStringLiteral("Could not redact"), error, kWarning, 2.5);
                return;
            }
            // Without findings the image, the saved path and the drag file all stay as they are.
            if (result->findings == 0) {
                HUD::show(QStringLiteral("Nothing sensitive found"), QString(),
                          QStringLiteral("checkmark.shield"), 1.6);
                return;
            }
            std::optional<QString> saved = savedAtStart;
            if (self && !self->isDismissed()) {
                // This has to be read before setImage, which clears the saved path. It also
                // catches a copy that was saved while the redaction was running.
                if (const auto current = self->existingSavedFile())
                    saved = current;
                self->setImage(result->image);
            } else if (manager && historyID) {
                manager->rememberedImageReplaced(*historyID, result->image);
            }
            // Unlike annotate, where the editor writes the library item, this path has to do it
            // itself, whether the card is open or closed.
            if (manager)
                writeBack(manager->history(), historyID, result->image);
            // A copy saved before the redaction keeps what was found: say so.
            const QString detail = saved ? QStringLiteral("The saved copy %1 is not redacted")
                                               .arg(QFileInfo(*saved).fileName())
                                         : QString();
            HUD::show(QStringLiteral("Redacted ") + result->summary, detail,
                      QStringLiteral("eye.slash.fill"), 2.5);
        });
}

void QuickAccessCard::prepareDragFile() {
    // Nothing starts when a drag file or a saved copy is on disk, or when a job exists, even a
    // finished one whose result dragData has yet to collect. Repeated hovering therefore does not
    // pile up jobs.
    if ((dragFileURL_ && QFileInfo(*dragFileURL_).isFile()) || existingSavedFile() || dragFileWork_)
        return;
    // Made in the background while the pointer rests on the card, ready for a drag.
    if (entry_.media)
        dragFileWork_ = QtConcurrent::run(MediaFiles::temporaryCopy, entry_.media->fileURL);
    else if (entry_.image.isNull() && manager_)
        // The library's file holds the picture: the drag file is a copy of it.
        dragFileWork_ = ImageExport::temporaryFileAsync(manager_->libraryFile(entry_.historyID),
                                                        entry_.image.scale,
                                                        QStringLiteral("Screenshot"), defaults_);
    else
        dragFileWork_ =
            ImageExport::temporaryFileAsync(entry_.image, QStringLiteral("Screenshot"), defaults_);
}

// Tries the sources in turn: the existing drag file, the saved copy, the finished background file,
// and last a file made on the spot, for which the drag has to wait.
QMimeData* QuickAccessCard::dragData() {
    // Never a file that is gone: a saved copy moved away, or a cleaned drag file.
    if (dragFileURL_ && !QFileInfo(*dragFileURL_).isFile())
        dragFileURL_.reset();
    if (!dragFileURL_) {
        if (const auto saved = existingSavedFile()) {
            // The saved file itself is dragged, not a temporary copy, and savedFileRenamed keeps
            // this path right when the file gets a new name.
            dragFileURL_ = saved;
        } else {
            // A job that threw counts as cancelled too, and asking it for its result would throw
            // here, so it is treated as having made no file.
            if (dragFileWork_ && dragFileWork_->isFinished() && !dragFileWork_->isCanceled())
                dragFileURL_ = dragFileWork_->result();
            // The job is dropped in any state. An unfinished one is not waited for, and its file
            // is not used later.
            dragFileWork_.reset();
            // A drag that starts before the background file is ready makes it now.
            if (!dragFileURL_ || !QFileInfo(*dragFileURL_).isFile())
                dragFileURL_ = entry_.media ? MediaFiles::temporaryCopy(entry_.media->fileURL)
                                            : ImageExport::temporaryFile(
                                                  image(), QStringLiteral("Screenshot"), defaults_);
        }
    }
    // No source gave a file; the view then drags empty data.
    if (!dragFileURL_)
        return nullptr;
    return MediaFiles::mimeDataForFile(*dragFileURL_);
}
