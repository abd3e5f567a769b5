// Delivery of a still capture: library entry and indexing, the command-line answer, and the
// after-capture actions with their one final message.
#include "CaptureFlowFixture.h"

namespace {

class DeliveryTest : public CaptureFlowFixture {
protected:
    void set(const char* key, bool on) { defaults->setBool(QString::fromLatin1(key), on); }
};

TEST_F(DeliveryTest, AfterCaptureSettingsChooseOneEnding) {
    const struct {
        const char* name;
        bool copy, save, annotate, card;
        QString destination, title, detail;
        int copies;
    } cases[] = {
        {"defaults: a card", false, false, false, true, "card unsaved", {}, {}, 0},
        {"card with the saved file",
         false,
         true,
         false,
         true,
         "card /saved/Screenshot 1.png",
         {},
         {},
         0},
        {"all off", false, false, false, false, {}, "Captured", "Find it in Capture History", 0},
        {"copy only", true, false, false, false, {}, "Copied to clipboard", "", 1},
        {"save, no card", false, true, false, false, {}, "Saved", "Screenshot 1.png", 0},
        {"save and copy", true, true, false, false, {}, "Saved", "Screenshot 1.png", 1},
        {"editor wins over card", false, false, true, true, "editor", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        destinations.clear();
        destinationItems.clear();
        copiedImages = 0;
        set("afterCaptureCopy", c.copy);
        set("afterCaptureSave", c.save);
        set("afterCaptureAnnotate", c.annotate);
        set("afterCaptureShowOverlay", c.card);
        const qsizetype before = library.size();
        coordinator->deliver(sampleCapture(), CaptureKind::area);
        spinUntil([&] { return !messages.isEmpty() || !destinations.isEmpty(); });

        ASSERT_EQ(library.size(), before + 1);
        EXPECT_EQ(library.last().kind, CaptureKind::area);
        EXPECT_EQ(indexed.last(), library.last().id) << "queued for indexing";
        ASSERT_TRUE(coordinator->lastCapture);
        EXPECT_EQ(coordinator->lastCapture->historyID, library.last().id);
        EXPECT_EQ(copiedImages, c.copies);
        if (c.destination.isEmpty()) {
            EXPECT_TRUE(destinations.isEmpty());
        } else {
            EXPECT_EQ(destinations, QStringList({c.destination}));
            EXPECT_EQ(destinationItems, QList<QUuid>({library.last().id}));
        }
        if (c.title.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].title, c.title);
            EXPECT_EQ(messages[0].detail, c.detail);
            EXPECT_EQ(messages[0].symbol, "checkmark.circle.fill");
            EXPECT_DOUBLE_EQ(messages[0].seconds, 1.6);
        }
    }
    EXPECT_EQ(savePrefixes, QStringList({"Screenshot", "Screenshot", "Screenshot"}));
}

// Each capture is encoded to PNG once; the library file, the clipboard and the save all
// get that one encoding.
TEST_F(DeliveryTest, OneEncodingServesEveryDestination) {
    set("afterCaptureCopy", true);
    set("afterCaptureSave", true);
    set("afterCaptureShowOverlay", false);
    for (int n = 1; n <= 2; ++n) {
        messages.clear();
        coordinator->deliver(sampleCapture(), CaptureKind::fullscreen);
        spinUntil([&] { return !messages.isEmpty(); });
    }
    EXPECT_EQ(encodings, 2);
    const QList<QByteArray> expected = {"png 1", "png 2"};
    EXPECT_EQ(libraryPngs, expected);
    EXPECT_EQ(copiedPngs, expected);
    EXPECT_EQ(savedPngs, expected);
}

// A failed save is never followed by "Captured" or "Copied to clipboard", and a file error
// never shows the screen-access prompt, even when access is missing meanwhile.
TEST_F(DeliveryTest, AFailedSaveSaysSoAndNothingHidesIt) {
    set("afterCaptureCopy", true);
    set("afterCaptureSave", true);
    set("afterCaptureShowOverlay", false);
    saveError = QStringLiteral("Permission denied");
    for (bool withAccess : {true, false}) {
        access = withAccess;
        messages.clear();
        coordinator->deliver(sampleCapture(), CaptureKind::fullscreen);
        spinUntil([&] { return !messages.isEmpty(); });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, "Could not save");
        EXPECT_EQ(messages[0].detail, "Permission denied");
        EXPECT_EQ(messages[0].symbol, "exclamationmark.triangle.fill");
        EXPECT_EQ(prompts, 0);
    }
    EXPECT_EQ(copiedImages, 2) << "the copy still happens";
    EXPECT_EQ(library.size(), 2) << "the library entry still happens";

    // With a card, the card shows without a saved file and the failure stays said.
    set("afterCaptureShowOverlay", true);
    messages.clear();
    coordinator->deliver(sampleCapture(), CaptureKind::fullscreen);
    spinUntil([&] { return !destinations.isEmpty(); });
    EXPECT_EQ(titles(), QStringList({"Could not save"}));
    EXPECT_EQ(destinations, QStringList({"card unsaved"}));
}

// A save that fails on a worker thread, where QtConcurrent wraps the error, still shows its
// own reason.
TEST_F(DeliveryTest, ASaveFailingOnAWorkerKeepsItsReason) {
    set("afterCaptureSave", true);
    set("afterCaptureShowOverlay", false);
    saveError = QStringLiteral("No space left on device");
    saveFailsOnWorker = true;
    coordinator->deliver(sampleCapture(), CaptureKind::fullscreen);
    spinUntil([&] { return !messages.isEmpty(); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, "Could not save");
    EXPECT_EQ(messages[0].detail, "No space left on device");
}

// With automatic redaction the library, the clipboard and the answer hold the redacted
// image, and the redaction message comes last. A detector that cannot run keeps the capture
// but says that it was not redacted.
TEST_F(DeliveryTest, AutomaticRedaction) {
    set("autoRedactNewCaptures", true);
    set("afterCaptureShowOverlay", false);
    redactionSummary = "2 emails";
    const CLIBridge::Token token = bridge->begin(QString("redacted-01"), answers.path() + "/r.png");
    coordinator->deliver(sampleCapture(), CaptureKind::area, token);
    spinUntil([&] { return messages.size() == 2; });
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library[0].pixelWidth, 8) << "the redacted image";
    EXPECT_EQ(titles(), QStringList({"Captured", "Redacted 2 emails"}));
    EXPECT_EQ(messages[1].symbol, "eye.slash.fill");
    ASSERT_TRUE(waitForAnswer("redacted-01"));
    EXPECT_EQ(QImage(answers.path() + "/r.png").size(), QSize(8, 8));

    redactionSummary.clear();
    messages.clear();
    coordinator->deliver(sampleCapture(), CaptureKind::area);
    spinUntil([&] { return !messages.isEmpty(); });
    EXPECT_EQ(library.last().pixelWidth, 64) << "nothing found: unchanged";
    EXPECT_EQ(titles(), QStringList({"Captured"}));

    redactionError = QStringLiteral("Face detection is not available.");
    messages.clear();
    coordinator->deliver(sampleCapture(), CaptureKind::area);
    spinUntil([&] { return messages.size() == 2; });
    EXPECT_EQ(library.size(), 3);
    EXPECT_EQ(titles(), QStringList({"Captured", "Could not redact"}));
    EXPECT_EQ(messages[1].detail, "Face detection is not available.");
}

TEST_F(DeliveryTest, SmartRenameSaysTheNewName) {
    set("afterCaptureSave", true);
    set("afterCaptureShowOverlay", false);
    set("aiSmartFileNames", true);
    renamedTo = "/saved/Quarterly report.png";
    coordinator->deliver(sampleCapture(), CaptureKind::area);
    spinUntil([&] { return messages.size() == 2; });
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].title, "Saved");
    EXPECT_EQ(messages[1].detail, "Quarterly report.png");

    renamedTo.reset(); // the name stays: nothing more is said
    messages.clear();
    coordinator->deliver(sampleCapture(), CaptureKind::area);
    spinFor(200);
    EXPECT_EQ(titles(), QStringList({"Saved"}));
}

// Only the work a URL started answers its request: a hot-key capture delivered while a
// request waits leaves it waiting; the URL's own capture answers with its image.
TEST_F(DeliveryTest, OnlyTheRequestsOwnCaptureAnswersIt) {
    set("afterCaptureShowOverlay", false);
    const QString id = "request-0001";
    const QString output = answers.path() + "/shot.png";
    const CLIBridge::Token token = bridge->begin(id, output);

    coordinator->deliver(sampleCapture(), CaptureKind::fullscreen);
    spinFor(300); // time for a wrong answer to appear
    EXPECT_FALSE(answer(id)) << "a hot-key capture answered a URL request";
    EXPECT_TRUE(bridge->isPending(token));

    coordinator->deliver(sampleCapture(80, 40), CaptureKind::fullscreen, token);
    const auto reply = waitForAnswer(id);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("status").toString(), "ok");
    EXPECT_EQ(reply->value("path").toString(), output);
    EXPECT_EQ(QImage(output).size(), QSize(80, 40));
}

} // namespace
