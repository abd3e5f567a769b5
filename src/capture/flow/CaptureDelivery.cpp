/*
 * Carries a finished screenshot through optional redaction, the library, the reply to the request
 * and the after-capture actions. Control passes from deliver to deliverNow and ends in finish,
 * which picks a single closing step. Redaction, saving and renaming are asynchronous, and their
 * continuations use this object as context, so they run on its thread and are dropped if it is
 * destroyed. Each continuation fetches the environment anew instead of keeping a reference across
 * the wait.
 */
#include "capture/flow/CaptureDelivery.h"

#include "capture/core/CaptureRun.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/settings/CapturePrefs.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/Navigator.h"

#include <QFileInfo>

CaptureDelivery::CaptureDelivery(CaptureCoordinator& coordinator)
    : QObject(&coordinator)
    , coordinator_(coordinator) {}

void CaptureDelivery::deliver(const ScreenImage& image, CaptureKind kind, RequestToken token) {
    const CaptureEnvironment& environment = coordinator_.environment();
    Defaults& settings = *environment.settings;
    // The shutter sounds before any redaction, so it marks the moment of capture and not the end
    // of the processing.
    if (environment.playShutter)
        environment.playShutter();
    if (!IntelligencePrefs::autoRedactNewCaptures.value(settings))
        return deliverNow(image, kind, token);
    // The library, the clipboard, the file and the card all get the redacted image; the
    // request waits for it too.
    coordinator_.environment().redact(image).then(
        this, [this, image, kind, token](QFuture<CaptureEnvironment::Redaction> done) {
            const CaptureEnvironment& env = coordinator_.environment();
            QString error;
            // The continuation takes the future itself, so it also runs when redaction failed; a
            // failure leaves the result empty and puts its reason in the error text.
            const auto redaction = resultOrError(done, error);
            if (!redaction) {
                // The capture is kept, but the user must know it was not redacted.
                deliverNow(image, kind, token);
                env.message(QStringLiteral("Could not redact"), error, CaptureMessages::warning,
                            CaptureMessages::warningSeconds);
                return;
            }
            // From here on the original image is out of use: the last capture, the editor and the
            // card receive the redacted one as well.
            deliverNow(redaction->image, kind, token);
            if (!redaction->summary.isEmpty())
                env.message(QStringLiteral("Redacted ") + redaction->summary, QString(),
                            QStringLiteral("eye.slash.fill"), CaptureMessages::warningSeconds);
        });
}

void CaptureDelivery::deliverNow(const ScreenImage& image, CaptureKind kind, RequestToken token) {
    const CaptureEnvironment& env = coordinator_.environment();
    // One PNG encoding serves the library file, the clipboard and a PNG save.
    const EncodedPng png = env.encodePng(image);
    // The library entry comes first because its id is needed for indexing, for the last capture
    // and for the editor or card.
    const HistoryItem item = env.addToLibrary(image, kind, png);
    env.enqueueForIndexing(item.id);
    // The request is answered before the save starts, so it neither waits for the file nor learns
    // of a failed save.
    env.bridge().complete(image, token);
    coordinator_.lastCapture = CaptureCoordinator::LastCapture{image, item.id};

    if (CapturePrefs::afterCaptureCopy.value(*env.settings))
        env.copyImage(image, png);
    // Without a save there is nothing to wait for, and finish runs before this call returns.
    if (!CapturePrefs::afterCaptureSave.value(*env.settings)) {
        finish(image, item.id, std::nullopt, false);
        return;
    }
    const QUuid id = item.id;
    env.save(image, QStringLiteral("Screenshot"), png)
        .then(this, [this, image, id](QFuture<QString> saved) {
            QString error;
            const std::optional<QString> path = resultOrError(saved, error);
            if (!path)
                // A file error is no matter of screen access: say what went wrong.
                coordinator_.environment().message(QStringLiteral("Could not save"), error,
                                                   CaptureMessages::warning,
                                                   CaptureMessages::warningSeconds);
            // Called on success and failure alike, so a failed save still opens the editor or
            // shows the card, just without a path.
            finish(image, id, path, !path);
            // Started once the card or message is out, so a new name is the last word.
            if (path &&
                IntelligencePrefs::smartFileNames.value(*coordinator_.environment().settings))
                coordinator_.environment()
                    .smartRename(*path, image)
                    .then(this, [this, saved = *path](const QString& renamed) {
                        // An unchanged name needs no second "Saved" message. This continuation
                        // takes a plain value, so it is skipped when the rename fails and the
                        // first name stands.
                        if (renamed == saved)
                            return;
                        const CaptureEnvironment& env = coordinator_.environment();
                        // The card shown for this capture follows the new name.
                        if (env.savedFileRenamed)
                            env.savedFileRenamed(saved, renamed);
                        env.message(QStringLiteral("Saved"), QFileInfo(renamed).fileName(),
                                    CaptureMessages::done, CaptureMessages::doneSeconds);
                    });
        });
}

// The first setting that applies wins: the editor, then the card, then a message. With both
// annotate and overlay on, just the editor opens. A copy made earlier is mentioned only if no file
// was saved, so copy and save together end in "Saved" with the file name.
void CaptureDelivery::finish(const ScreenImage& image, const QUuid& historyID,
                             const std::optional<QString>& savedPath, bool saveFailed) {
    const CaptureEnvironment& env = coordinator_.environment();
    if (CapturePrefs::afterCaptureAnnotate.value(*env.settings)) {
        env.navigator->openEditor(image, historyID);
        return;
    }
    if (CapturePrefs::afterCaptureShowOverlay.value(*env.settings)) {
        env.presentCard(image, historyID, savedPath);
        return;
    }
    if (saveFailed)
        return; // "Could not save" stays on screen
    if (savedPath)
        env.message(QStringLiteral("Saved"), QFileInfo(*savedPath).fileName(),
                    CaptureMessages::done, CaptureMessages::doneSeconds);
    else if (CapturePrefs::afterCaptureCopy.value(*env.settings))
        env.message(QStringLiteral("Copied to clipboard"), QString(), CaptureMessages::done,
                    CaptureMessages::doneSeconds);
    else
        env.message(QStringLiteral("Captured"), QStringLiteral("Find it in Capture History"),
                    CaptureMessages::done, CaptureMessages::doneSeconds);
}
