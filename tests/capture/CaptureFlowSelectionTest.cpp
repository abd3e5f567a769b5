// The flows that go through the selection overlay, with the overlay's answer scripted: kinds
// delivered, the last area stored or left alone, frozen crops, the self-timer and the
// all-in-one bar's hand-overs.
#include "CaptureFlowFixture.h"
#include "capture/flow/CaptureModes.h"
#include "capture/flow/SelectionImage.h"
#include "capture/selection/WindowBackground.h"
#include "core/ScreenGeometry.h"
#include "recording/session/RecordingController.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

class CaptureFlowSelectionTest : public CaptureFlowFixture {
protected:
    void SetUp() override {
        CaptureFlowFixture::SetUp();
        defaults->setBool("afterCaptureShowOverlay", false);
        defaults->remove("freezeScreen");
        defaults->remove("windowBackground");
        screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
    }
    void choose(const SelectionResult& result, QHash<DisplayID, ScreenImage> snapshots = {}) {
        selections.append({result, snapshots});
    }
    SelectionResult areaAt(const QRect& local) const {
        return SelectionResult::area(local.translated(screen->geometry().topLeft()), screen);
    }
    static WindowInfo window() {
        WindowInfo info;
        info.id = 42;
        info.frame = QRectF(10, 10, 300, 200);
        return info;
    }
    QScreen* screen = nullptr;
};

TEST_F(CaptureFlowSelectionTest, KindsAndTheStoredArea) {
    const struct {
        const char* name;
        void (CaptureCoordinator::*entry)(CLIBridge::Token);
        bool pickWindow;
        CaptureKind kind;
        SelectionMode mode;
    } cases[] = {
        {"area capture, area", &CaptureCoordinator::captureArea, false, CaptureKind::area,
         SelectionMode::area},
        {"area capture, picked window", &CaptureCoordinator::captureArea, true, CaptureKind::window,
         SelectionMode::area},
        {"window capture, switched to an area", &CaptureCoordinator::captureWindow, false,
         CaptureKind::window, SelectionMode::window},
        {"window capture, window", &CaptureCoordinator::captureWindow, true, CaptureKind::window,
         SelectionMode::window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setLastArea(std::nullopt, *defaults);
        library.clear();
        overlays.clear();
        choose(c.pickWindow ? SelectionResult::picked(window()) : areaAt(QRect(5, 6, 70, 40)));
        (coordinator.get()->*c.entry)({});
        settle();
        ASSERT_EQ(overlays.size(), 1);
        EXPECT_EQ(overlays[0].mode, c.mode);
        EXPECT_TRUE(overlays[0].allowModeSwitch);
        EXPECT_FALSE(overlays[0].allInOne);
        EXPECT_TRUE(overlays[0].hint.isEmpty());
        ASSERT_EQ(library.size(), 1);
        EXPECT_EQ(library[0].kind, c.kind);
        if (c.pickWindow)
            EXPECT_FALSE(Prefs::lastArea(*defaults)) << "a window is not an area";
        else
            EXPECT_EQ(Prefs::lastArea(*defaults),
                      LastArea({QRectF(5, 6, 70, 40), ScreenGeometry::displayID(screen)}));
    }
}

// With the screen frozen the area is a pixel-exact crop of the snapshot at its scale; a
// cancelled selection stores nothing and says nothing.
TEST_F(CaptureFlowSelectionTest, FrozenCropAndCancel) {
    defaults->setBool("freezeScreen", true);
    QImage still(400, 300, QImage::Format_RGB32);
    still.fill(Qt::black);
    still.setPixel(20, 10, qRgb(255, 0, 0)); // the crop's first pixel at scale 2
    choose(areaAt(QRect(10, 5, 100, 50)),
           {{ScreenGeometry::displayID(screen), ScreenImage{still, 2.0}}});
    coordinator->captureArea();
    settle();
    EXPECT_TRUE(overlays[0].frozen);
    EXPECT_TRUE(displayRequests.isEmpty()) << "no fresh capture";
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(QSize(library[0].pixelWidth, library[0].pixelHeight), QSize(200, 100));
    const auto crop = SelectionImage::crop(ScreenImage{still, 2.0}, QRectF(10, 5, 100, 50));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(
        SelectionImage::crop(ScreenImage{still, 1.0}, QRectF(10.5, 5.5, 10, 10))->image.size(),
        QSize(11, 11))
        << "widened outwards to whole pixels";

    Prefs::setLastArea(std::nullopt, *defaults);
    const CLIBridge::Token token = bridge->begin(QString("cancel-0001"), std::nullopt);
    coordinator->captureArea(token); // no scripted selection: cancelled
    settle();
    EXPECT_FALSE(Prefs::lastArea(*defaults));
    EXPECT_EQ(library.size(), 1);
    EXPECT_TRUE(messages.size() == 0 || titles().last() != "Capture failed");
    const auto reply = waitForAnswer("cancel-0001");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QJsonObject({{"status", "cancelled"}}));
}

// Without a frozen screen the area is grabbed afresh once the overlay is gone. The windows
// below repaint in their own time: until the grab shows what the overlay's snapshot showed,
// it is taken again (bare backgrounds are not delivered), and content that really changed
// is taken as it is once the wait is over.
TEST_F(CaptureFlowSelectionTest, AFreshAreaWaitsForTheWindowsBelowToRepaint) {
    QImage still(400, 300, QImage::Format_RGB32);
    still.fill(Qt::darkBlue);
    QImage text = still.copy(10, 5, 100, 50);
    text.fill(Qt::black); // what the overlay covered: dark text on the area
    QImage bare(100, 50, QImage::Format_RGB32);
    bare.fill(Qt::white); // the same windows before they repainted
    QPainter(&still).drawImage(10, 5, text);
    const QHash<DisplayID, ScreenImage> snapshots{
        {ScreenGeometry::displayID(screen), ScreenImage{still, 1.0}}};
    const auto deliveredColor = [&] { return libraryImages.last().pixelColor(0, 0); };

    // With the pointer in the picture, it comes from one more grab once the area matches.
    defaults->setBool("captureCursor", true);
    scriptedCaptures = {ScreenImage{bare, 1.0}, ScreenImage{bare, 1.0}, ScreenImage{text, 1.0},
                        ScreenImage{text, 1.0}};
    choose(areaAt(QRect(10, 5, 100, 50)), snapshots);
    coordinator->captureArea();
    settle();
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(deliveredColor(), QColor(Qt::black));
    ASSERT_EQ(displayRequests.size(), 4);
    EXPECT_TRUE(scriptedCaptures.isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(displayRequests[i].cursor, i == 3) << i;
    defaults->remove("captureCursor");

    // Changed content (every grab white): the last grab once the wait is over.
    displayRequests.clear();
    for (int i = 0; i < 200; ++i)
        scriptedCaptures.append(ScreenImage{bare, 1.0});
    choose(areaAt(QRect(10, 5, 100, 50)), snapshots);
    coordinator->captureArea();
    spinUntil([this] { return library.size() == 2; });
    settle();
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(deliveredColor(), QColor(Qt::white));
    EXPECT_GT(displayRequests.size(), 2);
}

TEST_F(CaptureFlowSelectionTest, SelfTimerCountsDownThenCaptures) {
    defaults->setInteger("selfTimerSeconds", 0);
    choose(areaAt(QRect(0, 0, 50, 40)));
    coordinator->selfTimer();
    settle();
    ASSERT_EQ(countdowns.size(), 1);
    EXPECT_EQ(countdowns[0].first, 1) << "below 1 counts as 1";
    ASSERT_EQ(displayRequests.size(), 1) << "a fresh capture after the countdown";
    EXPECT_EQ(library.last().kind, CaptureKind::selfTimer);
    EXPECT_TRUE(Prefs::lastArea(*defaults));

    choose(SelectionResult::picked(window()));
    coordinator->selfTimer();
    settle();
    EXPECT_EQ(countdowns.last().second, window().frame);
    EXPECT_EQ(library.last().kind, CaptureKind::selfTimer) << "a window too";

    // Esc during the countdown: nothing captured or stored, the caller hears "cancelled".
    Prefs::setLastArea(std::nullopt, *defaults);
    countdownCompletes = false;
    choose(areaAt(QRect(0, 0, 50, 40)));
    const CLIBridge::Token token = bridge->begin(QString("timer-esc-1"), std::nullopt);
    coordinator->selfTimer(token);
    settle();
    EXPECT_EQ(library.size(), 2);
    EXPECT_FALSE(Prefs::lastArea(*defaults));
    EXPECT_EQ(*waitForAnswer("timer-esc-1"), QJsonObject({{"status", "cancelled"}}));
}

TEST_F(CaptureFlowSelectionTest, AllInOneActions) {
    const QRect whole = screen->geometry();
    const LastArea kept{QRectF(1, 1, 9, 9), DisplayID(99)};
    Prefs::setLastArea(kept, *defaults);
    choose(SelectionResult::allInOneAction(AllInOneAction::screenshot, whole, screen));
    coordinator->allInOne();
    settle();
    EXPECT_TRUE(overlays[0].allInOne);
    EXPECT_EQ(overlays[0].hint, SelectionOverlayController::allInOneHint());
    EXPECT_EQ(library.last().kind, CaptureKind::fullscreen);
    EXPECT_EQ(Prefs::lastArea(*defaults), kept) << "the whole screen is not stored";

    const QRect less = whole.adjusted(0, 0, -1, 0);
    choose(SelectionResult::allInOneAction(AllInOneAction::screenshot, less, screen));
    coordinator->allInOne();
    settle();
    EXPECT_EQ(library.last().kind, CaptureKind::area);
    EXPECT_EQ(Prefs::lastArea(*defaults)->rect, QRectF(0, 0, whole.width() - 1, whole.height()));

    CaptureEnvironment withScrolling = coordinator->environment();
    QList<QRectF> scrolled;
    withScrolling.startScrollingCapture = [&scrolled](const QRectF& area, QScreen*, RequestToken) {
        scrolled << area;
    };
    // The record choices begin a recording of the area: its setup bar opens under it, for a
    // video or a GIF; cancelling the bar ends the session.
    RecordingController::Environment granted = RecordingController::Environment::defaults();
    granted.settings = defaults.get();
    granted.screenAccess = [] { return true; };
    RecordingController recording(granted);
    withScrolling.startRecording = [&recording](bool gif, const QRectF& area, QScreen* screen) {
        if (recording.state() == RecordingController::State::idle)
            recording.start(gif, area, screen);
    };
    coordinator->setEnvironment(withScrolling);
    QList<bool> gifBars;
    for (AllInOneAction action :
         {AllInOneAction::scrolling, AllInOneAction::record, AllInOneAction::gif}) {
        choose(SelectionResult::allInOneAction(action, less, screen));
        coordinator->allInOne();
        settle();
        if (RecordingSetupPanel* bar = recording.setupPanel()) {
            EXPECT_EQ(recording.state(), RecordingController::State::preparing);
            gifBars << bar->model()->gif();
            bar->model()->onCancel();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return recording.state() == RecordingController::State::idle; }, 2000));
        }
    }
    EXPECT_EQ(scrolled, QList<QRectF>{QRectF(less)}) << "the area goes to the scrolling capture";
    EXPECT_EQ(gifBars, QList<bool>({false, true}));
    EXPECT_EQ(library.size(), 2) << "hand-overs deliver nothing";

    // The bar's text action recognises the area without a library item.
    recognition = {"Bar text", {}};
    choose(SelectionResult::allInOneAction(AllInOneAction::text, less, screen));
    coordinator->allInOne();
    settle();
    EXPECT_EQ(copiedTexts, QStringList({"Bar text"}));
    EXPECT_EQ(library.size(), 2);
}

// Text capture never stores the last area, never enters the library, and reads a picked
// window bare even when window captures get a background.
TEST_F(CaptureFlowSelectionTest, TextCaptureReadsTheSelectionOnly) {
    defaults->setString("windowBackground", "savedStyle");
    const LastArea kept{QRectF(1, 2, 30, 40), DisplayID(7)};
    Prefs::setLastArea(kept, *defaults);
    recognition = {"HELLO 123", {}};
    QImage recognised;
    CaptureEnvironment env = coordinator->environment();
    env.recognize = [&recognised](const QImage& image) {
        recognised = image;
        return QtFuture::makeReadyFuture(RecognitionResult{"HELLO 123", {}});
    };
    coordinator->setEnvironment(env);

    choose(areaAt(QRect(0, 0, 60, 30)));
    const CLIBridge::Token token = bridge->begin(QString("text-flow-1"), std::nullopt);
    coordinator->captureText(token);
    settle();
    EXPECT_EQ(*waitForAnswer("text-flow-1"),
              QJsonObject({{"status", "ok"}, {"text", "HELLO 123"}}));
    EXPECT_EQ(Prefs::lastArea(*defaults), kept);

    choose(SelectionResult::picked(window()));
    coordinator->captureText();
    settle();
    EXPECT_EQ(recognised.size(), sampleCapture().image.size()) << "no background around it";
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(copiedTexts.size(), 2);

    // A window capture of the same window does get its background.
    choose(SelectionResult::picked(window()));
    coordinator->captureWindow();
    settle();
    ASSERT_EQ(library.size(), 1);
    EXPECT_GT(library[0].pixelWidth, sampleCapture().image.width());

    choose(areaAt(QRect(0, 0, 60, 30)));
    coordinator->captureAndTranslate();
    settle();
    EXPECT_EQ(translations, 1);
}

TEST_F(CaptureFlowSelectionTest, WindowBackgroundStyles) {
    EXPECT_FALSE(WindowBackground::style(WindowBackgroundMode::none, 48, true, *defaults));
    const auto wallpaper =
        WindowBackground::style(WindowBackgroundMode::wallpaper, 30, true, *defaults);
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->fill, BackgroundStyle::Fill::wallpaper());
    EXPECT_EQ(wallpaper->padding, 30);
    EXPECT_EQ(wallpaper->cornerRadius, 12);
    EXPECT_FALSE(wallpaper->clipContent) << "the window's own shadow stays";
    EXPECT_TRUE(WindowBackground::style(WindowBackgroundMode::wallpaper, 30, false, *defaults)
                    ->clipContent);

    BackgroundStyle saved;
    saved.fill = BackgroundStyle::Fill::color("#FF0000");
    saved.inset = 20;
    saved.autoBalance = true;
    BackgroundStyle::setSavedDefault(saved, *defaults);
    const auto style =
        WindowBackground::style(WindowBackgroundMode::savedStyle, 48, false, *defaults);
    EXPECT_EQ(style->fill, saved.fill);
    EXPECT_EQ(style->inset, 0);
    EXPECT_FALSE(style->autoBalance);
    EXPECT_EQ(style->padding, 48);

    // A window whose centre lies on no screen takes the primary screen's wallpaper.
    EXPECT_EQ(WindowBackground::screenFor(QRectF(-5000, -5000, 10, 10)),
              QGuiApplication::primaryScreen());
}

} // namespace
