// The icons hider with fake desktop pictures: covers per screen showing the picture
// aspect-filled, kept in display captures, and a show that overtakes a hide's pictures.
#include "desktop/DesktopIconsHider.h"
#include "capture/core/CaptureService.h"
#include "desktop/AspectFillImageView.h"
#include "support/TestLogLines.h"

#include <QApplication>
#include <QPromise>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the cropping view by itself, then runs a DesktopIconsHider whose wallpaper requests are
// answered by hand. Each request leaves an unfinished promise in the fixture's list, and covers
// appear only after deliver() finishes the promises and runs the event loop. That gap lets a test
// put a show between a request and its answer. Results are read from the covers, the window
// numbers the capture service reports and the HUD titles logged since a noted position.
const bool logOn = TestLogLines::enable();

TEST(AspectFillImageViewTest, ThePictureFillsAndIsCentred) {
    // The scale is the larger of the width and height ratios, and the overflow is split evenly.
    // For 400x200 in 100x200 that is max(0.25, 1) = 1, so x is (100 - 400) / 2 = -150. For 100x100
    // in 300x100 it is 3, so y is (100 - 300) / 2 = -100. An empty image gives an empty rectangle.
    const struct {
        QSizeF image;
        QRectF bounds;
        QRectF drawn;
    } table[] = {
        {{200, 100}, {0, 0, 200, 100}, {0, 0, 200, 100}},    // same shape
        {{400, 200}, {0, 0, 100, 200}, {-150, 0, 400, 200}}, // portrait screen: sides cut
        {{100, 100}, {0, 0, 300, 100}, {0, -100, 300, 300}}, // wide screen: top and bottom
        {{0, 100}, {0, 0, 300, 100}, {}},                    // no picture
    };
    for (const auto& row : table)
        EXPECT_EQ(AspectFillImageView::fillRect(row.image, row.bounds), row.drawn);

    // Painted: a blue-left, red-right picture on a portrait view shows its middle.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    AspectFillImageView view;
    view.resize(100, 200);
    view.setImage(picture);
    // The picture is drawn from x = -150, so view column 10 shows picture column 160, left of the
    // colour change at 200, and column 90 shows column 240, right of it.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 100), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(90, 100), QColor(Qt::red));
    AspectFillImageView black;
    black.resize(50, 50);
    EXPECT_EQ(black.grab().toImage().pixelColor(25, 25), QColor(Qt::black));
}

class DesktopIconsHiderTest : public ::testing::Test {
protected:
    DesktopIconsHiderTest() {
        DesktopIconsHider::Environment env;
        env.wallpaper = [this](QScreen*) {
            auto promise = std::make_shared<QPromise<std::optional<ScreenImage>>>();
            promise->start();
            // The list keeps the promise alive: a QPromise destroyed before it finishes cancels
            // its future, and the hider would get no picture.
            pending << promise;
            return promise->future();
        };
        env.capture = &capture;
        hider = std::make_unique<DesktopIconsHider>(env);
    }

    // Hands every waiting picture request a picture of `color`, or none.
    void deliver(std::optional<QColor> color) {
        for (const auto& promise : std::as_const(pending)) {
            std::optional<ScreenImage> picture;
            if (color) {
                // One flat colour, so scaling and cropping cannot change the pixel a test samples.
                QImage image(64, 40, QImage::Format_RGB32);
                image.fill(*color);
                picture = ScreenImage{image, 1.0};
            }
            promise->addResult(picture);
            promise->finish();
        }
        // Cleared before events run, so a request made while they are handled stays waiting for
        // the next deliver().
        pending.clear();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The capture service whose display captures keep the covers (no screen behind it).
    CaptureService capture{nullptr, nullptr};
    QList<std::shared_ptr<QPromise<std::optional<ScreenImage>>>> pending;
    // Declared last and so destroyed first, while the capture service and the list its environment
    // points to still exist.
    std::unique_ptr<DesktopIconsHider> hider;
};

TEST_F(DesktopIconsHiderTest, HidingCoversEveryScreenAndDisplayCapturesKeepTheCovers) {
    const qsizetype log = TestLogLines::read().size();
    hider->toggle();
    EXPECT_TRUE(hider->isHidden()) << "hidden at once, covers once the pictures are in";
    EXPECT_TRUE(hider->covers().isEmpty());
    deliver(QColor("#336699"));
    const QList<AspectFillImageView*> covers = hider->covers();
    // Must hold before covers[0] is used below.
    ASSERT_EQ(covers.size(), QGuiApplication::screens().size());
    EXPECT_EQ(covers[0]->geometry(), QGuiApplication::screens()[0]->geometry());
    EXPECT_TRUE(covers[0]->isVisible());
    EXPECT_EQ(covers[0]->grab().toImage().pixelColor(5, 5), QColor("#336699"));
    EXPECT_TRUE(covers[0]->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(capture.includedOwnWindowNumbers(), hider->windowNumbers());
    EXPECT_EQ(hider->windowNumbers().size(), covers.size());
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Desktop icons hidden"});

    hider->toggle();
    EXPECT_FALSE(hider->isHidden());
    EXPECT_TRUE(hider->covers().isEmpty());
    EXPECT_TRUE(capture.includedOwnWindowNumbers().isEmpty());
    EXPECT_EQ(TestLogLines::hudTitles(log),
              QStringList({"Desktop icons hidden", "Desktop icons visible"}));
}

TEST_F(DesktopIconsHiderTest, AShowWhileThePicturesAreTakenLeavesNoCover) {
    hider->toggle();
    // The second toggle shows the icons again while the first one's requests are still unanswered,
    // so the pictures delivered next are out of date and must be dropped.
    hider->toggle();
    deliver(QColor(Qt::red));
    EXPECT_FALSE(hider->isHidden());
    EXPECT_TRUE(hider->covers().isEmpty());

    // Without a picture the cover is black; announcing is the caller's choice.
    const qsizetype log = TestLogLines::read().size();
    hider->hide(false);
    deliver(std::nullopt);
    ASSERT_FALSE(hider->covers().isEmpty());
    EXPECT_EQ(hider->covers()[0]->grab().toImage().pixelColor(5, 5), QColor(Qt::black));
    hider->show(false);
    EXPECT_TRUE(TestLogLines::hudTitles(log).isEmpty());
}

TEST_F(DesktopIconsHiderTest, ScreenChangesRebuildOnlyWhileHidden) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Emitted by hand with the geometry unchanged: the signal alone has to trigger the rebuild.
    Q_EMIT screen->geometryChanged(screen->geometry());
    EXPECT_TRUE(pending.isEmpty()) << "visible: nothing to rebuild";
    hider->hide(false);
    deliver(QColor(Qt::green));
    Q_EMIT screen->geometryChanged(screen->geometry());
    EXPECT_EQ(pending.size(), QGuiApplication::screens().size());
    deliver(QColor(Qt::blue));
    // The same number as before means the new covers replaced the green ones instead of joining
    // them.
    ASSERT_EQ(hider->covers().size(), QGuiApplication::screens().size());
    EXPECT_EQ(hider->covers()[0]->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(DesktopIconsHiderTest, TheCaptureHookOutlivesTheHider) {
    hider->hide(false);
    deliver(QColor(Qt::green));
    // Destroyed while still hiding, with covers up. The service lives on and is asked again below,
    // so its answer must not depend on the hider any more.
    hider.reset();
    EXPECT_TRUE(capture.includedOwnWindowNumbers().isEmpty());
}

} // namespace
