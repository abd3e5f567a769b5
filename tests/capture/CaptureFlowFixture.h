/*
 * Drives a real CaptureCoordinator and a real CLIBridge, with the services around them replaced by
 * lambdas. A test sets the scripting members, calls an entry of the coordinator, waits with
 * settle() and then reads the recording lists. The lambdas look at the members when they are
 * called, so a script can change between two captures without building a new environment. Most
 * answers are futures that are already finished; held captures and saves failing on a worker are
 * the exceptions that let a test see the flow while it waits.
 */
#pragma once

// A capture coordinator over fake services: captures, recognition and saves answer with
// what the test chose, the library and the clipboard are lists, messages are recorded, and
// command-line answers go to a temporary folder.
#include "background/BackgroundCaches.h"
#include "capture/core/CaptureError.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "shell/CLIBridge.h"
#include "support/FakeNavigator.h"
#include "support/TestDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPromise>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <memory>

struct Message {
    QString title, detail, symbol;
    double seconds = 0;
};

// At scale 1.0 pixels and points are equal, so tests can compare sizes without converting.
inline ScreenImage sampleCapture(int width = 64, int height = 32) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor("#0A84FF"));
    return {image, 1.0};
}

// Gives a finished future that throws when its result is read. The casts recover the concrete
// type, because making an exception pointer from the base reference would slice the object and
// handlers for CaptureError or UserError would not match. Other types keep only their text, as a
// runtime_error.
template <typename T> QFuture<T> failedFuture(const std::exception& error) {
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    if (const auto* capture = dynamic_cast<const CaptureError*>(&error))
        promise.setException(std::make_exception_ptr(*capture));
    else if (const auto* user = dynamic_cast<const UserError*>(&error))
        promise.setException(std::make_exception_ptr(*user));
    else
        promise.setException(std::make_exception_ptr(std::runtime_error(error.what())));
    // A QPromise destroyed before it is finished cancels its future, so this must come before the
    // function returns.
    promise.finish();
    return future;
}

class CaptureFlowFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it before using the bridge or the
    // coordinator, which do not exist until then.
    void SetUp() override {
        ASSERT_TRUE(answers.isValid());
        defaults->setBool("playSound", false);
        bridge = std::make_unique<CLIBridge>(answers.path(), *defaults);
        coordinator = std::make_unique<CaptureCoordinator>(environment());
    }

    // The lambdas hold this fixture's address, so the environment must not be used after the
    // fixture is gone. A test can take a copy, replace single services and hand it back to the
    // coordinator.
    CaptureEnvironment environment() {
        CaptureEnvironment env;
        env.screenAccess = [this] { return access; };
        env.showPermissionPrompt = [this] { ++prompts; };
        env.captureDisplay = [this](DisplayID, std::optional<QRectF> rect, bool cursor) {
            // Recorded before the answer is chosen, so failed and held captures are counted too.
            displayRequests.append({rect, cursor});
            return nextCapture();
        };
        // Draws on the same script as display captures, so a mixed flow uses up the queue in call
        // order.
        env.captureWindow = [this](quint32, bool) { return nextCapture(); };
        // An empty optional in a successful future: having no wallpaper is an answer, not an
        // error.
        env.captureWallpaper = [](DisplayID) {
            return QtFuture::makeReadyFuture(std::optional<ScreenImage>());
        };
        env.select = [this](const SelectionOverlayController::Configuration& configuration) {
            overlays.append(configuration);
            CaptureEnvironment::Selection chosen;
            if (!selections.isEmpty())
                chosen = selections.takeFirst();
            return QtFuture::makeReadyFuture(chosen);
        };
        env.countdown = [this](int seconds, const QRectF& around, QObject*,
                               std::function<void(bool)> done) {
            countdowns.append({seconds, around});
            // Called at once, with no time passing, so the flow continues inside the countdown
            // call itself. False plays an interrupted countdown.
            done(countdownCompletes);
        };
        env.recognize = [this](const QImage&) {
            if (recognitionError)
                return failedFuture<RecognitionResult>(UserError(*recognitionError));
            return QtFuture::makeReadyFuture(recognition);
        };
        // Each encoding gives its own bytes, "png 1", "png 2", … so that a test sees which
        // encoding reached which destination.
        env.encodePng = [this](const ScreenImage&) {
            // When two destinations both list "png 1" they shared one encoding; a "png 2" shows
            // that the image was encoded again.
            const QByteArray bytes = "png " + QByteArray::number(++encodings);
            return EncodedPng(QtFuture::makeReadyFuture(std::optional<QByteArray>(bytes)));
        };
        env.addToLibrary = [this](const ScreenImage& image, CaptureKind kind,
                                  const EncodedPng& png) {
            // result() waits for the encoding, and an encoding without bytes is recorded as an
            // empty array, so there is still one entry per call.
            libraryPngs.append(png.future().result().value_or(QByteArray()));
            libraryImages.append(image.image);
            // Only the id, kind and pixel size are filled in. The id is random, so tests match it
            // against this list and not against a constant.
            HistoryItem item;
            item.id = QUuid::createUuid();
            item.kind = kind;
            item.pixelWidth = image.image.width();
            item.pixelHeight = image.image.height();
            library.append(item);
            return item;
        };
        env.enqueueForIndexing = [this](const QUuid& id) { indexed.append(id); };
        env.setOCRText = [this](const QString& text, const QUuid& id) {
            ocrTexts.append({id, text});
        };
        env.bridge = [this]() -> CLIBridge& { return *bridge; };
        env.copyImage = [this](const ScreenImage&, const EncodedPng& png) {
            ++copiedImages;
            copiedPngs.append(png.future().result().value_or(QByteArray()));
        };
        env.copyText = [this](const QString& text) { copiedTexts.append(text); };
        env.save = [this](const ScreenImage&, const QString& prefix, const EncodedPng& png) {
            savePrefixes.append(prefix);
            savedPngs.append(png.future().result().value_or(QByteArray()));
            // The message is copied into the task because that runs on another thread, where
            // reading the member could race with the test changing it.
            if (saveError && saveFailsOnWorker)
                return QtConcurrent::run([why = *saveError]() -> QString { throw UserError(why); });
            if (saveError)
                return failedFuture<QString>(UserError(*saveError));
            // A fixed path; no file is written there.
            return QtFuture::makeReadyFuture(QStringLiteral("/saved/Screenshot 1.png"));
        };
        navigator.onOpenEditor = [this](const ScreenImage&, std::optional<QUuid> id) {
            destinations.append("editor");
            // A missing id is stored as a null one, so this list and the destinations keep the
            // same length and order.
            destinationItems.append(id.value_or(QUuid()));
        };
        env.navigator = &navigator;
        env.presentCard = [this](const ScreenImage&, const QUuid& historyID,
                                 const std::optional<QString>& savedPath) {
            destinations.append("card " + savedPath.value_or("unsaved"));
            destinationItems.append(historyID);
        };
        // The error comes first, then the empty summary, which hands the image back unchanged.
        // Otherwise the result is an 8 × 8 image, which tests can tell from the 64 × 32 sample by
        // its size.
        env.redact = [this](const ScreenImage& image) {
            if (redactionError)
                return failedFuture<CaptureEnvironment::Redaction>(UserError(*redactionError));
            if (redactionSummary.isEmpty())
                return QtFuture::makeReadyFuture(CaptureEnvironment::Redaction{image, {}});
            return QtFuture::makeReadyFuture(
                CaptureEnvironment::Redaction{sampleCapture(8, 8), redactionSummary});
        };
        env.smartRename = [this](const QString& path, const ScreenImage&) {
            // Without a chosen name the path comes back as it was.
            return QtFuture::makeReadyFuture(renamedTo.value_or(path));
        };
        env.translate = [this](const ScreenImage&) { ++translations; };
        env.message = [this](const QString& title, const QString& detail, const QString& symbol,
                             double seconds) {
            messages.append({title, detail, symbol, seconds});
        };
        env.settings = defaults.get();
        env.pictures = &backgrounds.pictures;
        return env;
    }

    // The next display or window capture: the sample, a failure, or one the test finishes.
    QFuture<ScreenImage> nextCapture() {
        // The order decides which setting wins: an error beats scripted images, and those beat
        // holding. The error is not used up, so each later capture fails as well until the test
        // clears it. With two scripted images and holdCaptures set, the third capture is the first
        // to be held.
        if (captureError)
            return failedFuture<ScreenImage>(*captureError);
        if (!scriptedCaptures.isEmpty())
            return QtFuture::makeReadyFuture(scriptedCaptures.takeFirst());
        if (holdCaptures) {
            // The list keeps the promise alive, since dropping it unfinished would cancel the
            // future the coordinator waits on. The test adds the result and finishes it.
            held.push_back(std::make_shared<QPromise<ScreenImage>>());
            held.back()->start();
            return held.back()->future();
        }
        return QtFuture::makeReadyFuture(sampleCapture());
    }

    // Runs the event loop until `done` or 3 s have passed.
    static bool spinUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more, so a condition met by the last round of events still counts after the
        // time is up.
        return done();
    }
    static void spinFor(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Waits until the coordinator is idle, then gives events posted by the last steps a few rounds
    // to arrive. Running out of time is not reported here; the test's own expectations have to
    // show it.
    void settle() {
        spinUntil([this] { return !coordinator->isBusy(); });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // No value means that the answer file cannot be opened, usually because it is not written yet.
    // Content that is not a JSON object gives an empty object instead.
    std::optional<QJsonObject> answer(const QString& id) const {
        QFile file(answers.path() + "/" + id + ".json");
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Reads the file again after the wait, so a timeout gives no value.
    std::optional<QJsonObject> waitForAnswer(const QString& id) const {
        spinUntil([&] { return answer(id).has_value(); });
        return answer(id);
    }
    QStringList titles() const {
        QStringList list;
        for (const Message& m : messages)
            list << m.title;
        return list;
    }

    // The test's own user defaults, registered as at launch and otherwise untouched.
    std::unique_ptr<Defaults> defaults = registeredDefaults();
    BackgroundCaches backgrounds{nullptr};
    QTemporaryDir answers;
    std::unique_ptr<CLIBridge> bridge;
    std::unique_ptr<CaptureCoordinator> coordinator;

    bool access = true;
    int prompts = 0;
    std::optional<CaptureError> captureError;
    bool holdCaptures = false;
    QList<ScreenImage> scriptedCaptures; // given out first, one per capture
    // Captures left pending by holdCaptures, oldest first.
    std::vector<std::shared_ptr<QPromise<ScreenImage>>> held;
    struct DisplayRequest {
        std::optional<QRectF> rect;
        bool cursor = false;
    };
    QList<DisplayRequest> displayRequests;
    // What the overlay gives, one per run (cancelled when none is left), and how it was set.
    QList<CaptureEnvironment::Selection> selections;
    QList<SelectionOverlayController::Configuration> overlays;
    QList<QPair<int, QRectF>> countdowns;
    bool countdownCompletes = true;
    RecognitionResult recognition;
    std::optional<QString> recognitionError;
    std::optional<QString> saveError;
    bool saveFailsOnWorker = false; // thrown inside QtConcurrent::run, as real saves fail
    QString redactionSummary;       // "": nothing sensitive
    std::optional<QString> redactionError;
    std::optional<QString> renamedTo;
    int translations = 0;

    // Counts over the whole test and is not reset between captures.
    int encodings = 0;
    QList<QByteArray> libraryPngs, copiedPngs, savedPngs; // the PNG bytes each one was given
    QList<QImage> libraryImages;
    QList<HistoryItem> library;
    QList<QUuid> indexed;
    QList<QPair<QUuid, QString>> ocrTexts;
    QStringList destinations; // editor and card openings
    QList<QUuid> destinationItems;
    FakeNavigator navigator; // the editor opens through it
    int copiedImages = 0;
    QStringList copiedTexts;
    QStringList savePrefixes;
    QList<Message> messages;
};
