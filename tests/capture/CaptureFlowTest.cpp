// The capture flows around the overlay: full screen, previous area, the busy guard, the
// access check, the failure rule and the answer of a request whose flow delivered nothing.
#include "CaptureFlowFixture.h"
#include "core/ScreenGeometry.h"

#include <QGuiApplication>

namespace {

class CaptureFlowTest : public CaptureFlowFixture {
protected:
    void SetUp() override {
        CaptureFlowFixture::SetUp();
        defaults->setBool("afterCaptureShowOverlay", false);
    }
};

TEST_F(CaptureFlowTest, FullScreenDeliversTheWholeDisplayWithTheCursorSetting) {
    for (bool cursor : {false, true}) {
        defaults->setBool("captureCursor", cursor);
        coordinator->captureFullscreen();
        settle();
        ASSERT_FALSE(displayRequests.isEmpty());
        EXPECT_FALSE(displayRequests.last().rect) << "no rectangle: the whole display";
        EXPECT_EQ(displayRequests.last().cursor, cursor);
        EXPECT_EQ(library.last().kind, CaptureKind::fullscreen);
    }
    EXPECT_EQ(titles(), QStringList({"Captured", "Captured"}));
}

// While a capture runs a second action does nothing; afterwards a new one is accepted.
TEST_F(CaptureFlowTest, OneFlowAtATime) {
    holdCaptures = true;
    coordinator->captureFullscreen();
    ASSERT_TRUE(coordinator->isBusy());
    coordinator->captureFullscreen();
    coordinator->capturePreviousArea();
    EXPECT_EQ(held.size(), 1u);
    EXPECT_TRUE(messages.isEmpty()) << "a dropped action shows nothing";

    held[0]->addResult(sampleCapture());
    held[0]->finish();
    settle();
    EXPECT_FALSE(coordinator->isBusy());
    EXPECT_EQ(library.size(), 1);
    coordinator->captureFullscreen();
    EXPECT_EQ(held.size(), 2u);
}

// Without access: the prompt, no flow, and a later action is still accepted. A capture that
// fails with access: "Capture failed" and the reason; without access by then: the prompt.
TEST_F(CaptureFlowTest, AccessAndFailureRule) {
    access = false;
    const CLIBridge::Token token = bridge->begin(QString("no-access-1"), std::nullopt);
    coordinator->captureFullscreen(token);
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(coordinator->isBusy());
    const auto refused = waitForAnswer("no-access-1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("status").toString(), "error");

    access = true;
    captureError = CaptureError(CaptureError::Code::emptySelection);
    const CLIBridge::Token failing = bridge->begin(QString("failing-01"), std::nullopt);
    coordinator->captureFullscreen(failing);
    settle();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, "Capture failed");
    EXPECT_EQ(messages[0].detail, "Nothing was selected.");
    EXPECT_DOUBLE_EQ(messages[0].seconds, 2.5);
    const auto failed = waitForAnswer("failing-01");
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, QJsonObject({{"status", "error"}, {"message", "Nothing was selected."}}));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_FALSE(coordinator->isBusy());
}

TEST_F(CaptureFlowTest, PreviousAreaCapturesTheStoredRectangleWithoutStoringIt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const LastArea stored{QRectF(10, 20, 200, 100), ScreenGeometry::displayID(screen)};
    Prefs::setLastArea(stored, *defaults);
    coordinator->capturePreviousArea();
    settle();
    ASSERT_EQ(displayRequests.size(), 1);
    EXPECT_EQ(displayRequests[0].rect, QRectF(10, 20, 200, 100));
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library[0].kind, CaptureKind::previousArea);
    EXPECT_EQ(Prefs::lastArea(*defaults), stored);
}

TEST_F(CaptureFlowTest, ARequestWhoseFlowDeliversNothingIsCancelled) {
    // A display that is gone turns previous area into an area selection; here the user
    // gives none, so the caller hears "cancelled".
    Prefs::setLastArea(LastArea{QRectF(0, 0, 50, 50), DisplayID(0xDEADBEEF)}, *defaults);
    const CLIBridge::Token token = bridge->begin(QString("cancelled-1"), std::nullopt);
    coordinator->capturePreviousArea(token);
    settle();
    EXPECT_TRUE(displayRequests.isEmpty()) << "no capture of a vanished display";
    const auto reply = waitForAnswer("cancelled-1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QJsonObject({{"status", "cancelled"}}));
}

} // namespace
