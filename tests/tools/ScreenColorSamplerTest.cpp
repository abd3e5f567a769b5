// The sampler's view over a frozen still: which pixel a point hits at each scale, and that
// it reports once, a colour for a click and none for Esc.
#include "tools/ScreenColorSamplerView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A white still of 200 by 100 points with one coloured pixel at point (150, 50), which at scale 2
// is pixel (300, 100).
ScreenImage still(double scale) {
    QImage image(int(200 * scale), int(100 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(int(150 * scale), int(50 * scale), qRgb(10, 20, 30));
    return {image, scale};
}

TEST(ScreenColorSamplerTest, PointsMapToPixelsOfTheStill) {
    for (double scale : {1.0, 2.0}) {
        ScreenColorSamplerView view(still(scale), QRect(0, 0, 200, 100), {});
        // The position is scaled and then cut to whole pixels: at scale 2, (150.2, 50.4) becomes
        // (300.4, 100.8) and hits pixel (300, 100).
        EXPECT_EQ(view.colorAt({150.2, 50.4}), QColor(10, 20, 30)) << scale;
        EXPECT_EQ(view.colorAt({10, 10}), QColor(Qt::white)) << scale;
        // The right edge is exclusive: x = 200 is one past the last pixel.
        EXPECT_EQ(view.colorAt({200, 50}), std::nullopt) << scale;
        // Cutting -0.5 to an integer would give column 0 at scale 1, so a negative position has to
        // be refused before the conversion.
        EXPECT_EQ(view.colorAt({-0.5, 50}), std::nullopt) << scale;
        // Just inside the far corner lies the last pixel, (199, 99) at scale 1 and (399, 199) at
        // scale 2.
        EXPECT_EQ(view.pixelAt({199.9, 99.9}), QPoint(int(199.9 * scale), int(99.9 * scale)));
    }
}

TEST(ScreenColorSamplerTest, AClickReportsItsColourOnceAndEscCancels) {
    QList<std::optional<QColor>> reports;
    auto* view = new ScreenColorSamplerView(still(1), QRect(0, 0, 200, 100),
                                            [&](const std::optional<QColor>& c) { reports << c; });
    view->show();
    QTest::mouseMove(view, {150, 50});
    QTest::mouseClick(view, Qt::LeftButton, {}, {150, 50});
    // mouseClick sends a press and a release, and the two together must give one report.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), QColor(10, 20, 30));

    reports.clear();
    auto* other = new ScreenColorSamplerView(still(1), QRect(0, 0, 200, 100),
                                             [&](const std::optional<QColor>& c) { reports << c; });
    other->show();
    QTest::keyClick(other, Qt::Key_Escape);
    ASSERT_EQ(reports.size(), 1);
    // Esc does call the callback, with an empty optional, so the caller learns that the pick is
    // over.
    EXPECT_EQ(reports.first(), std::nullopt);
    delete view;
    delete other;
}

} // namespace

// The sampler's run with fake stills and grab: a view per screen after every still is in,
// one outcome that tells a click, Esc and a screen that cannot be frozen apart.
#include "capture/core/CaptureError.h"
#include "support/FakeInputGrab.h"
#include "tools/ScreenColorSampler.h"

#include <QApplication>
#include <QScreen>

namespace {

// One pick with its own grab state and list of outcomes. The lambdas passed to the sampler hold
// this, so a run has to outlive its pick.
struct SamplerRun {
    bool failStill = false;
    std::shared_ptr<FakeInputGrabState> grab = std::make_shared<FakeInputGrabState>();
    QList<ScreenColorSampler::Outcome> outcomes;

    // Starts a pick and returns a view that is open afterwards, or null if none is. pick gives
    // back no handle, so the view is looked up by object name among the top-level widgets.
    ScreenColorSamplerView* start(QObject* context) {
        ScreenColorSampler::Sources sources;
        sources.still = [this](QScreen* screen) {
            if (failStill)
                return QtFuture::makeExceptionalFuture<ScreenImage>(
                    std::make_exception_ptr(CaptureError(CaptureError::Code::displayNotFound)));
            QImage image(screen->geometry().size(), QImage::Format_RGB32);
            image.fill(QColor("#FF3B30"));
            return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
        };
        sources.grab = [this] { return std::make_unique<FakeInputGrab>(grab); };
        const auto done = [this](const ScreenColorSampler::Outcome& o) { outcomes << o; };
        ScreenColorSampler::pick(context, done, sources);
        // Lets events queued by the pick run first, since the views may open from there.
        QTest::qWait(0);
        // A view from an earlier run can be hidden but not yet deleted; the visibility test keeps
        // it from being taken for the new one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "screenColorSampler" && w->isVisible())
                return static_cast<ScreenColorSamplerView*>(w);
        return nullptr;
    }
};

TEST(ScreenColorSamplerRunTest, OutcomesOfClickEscAndFailure) {
    QObject context;
    {
        SamplerRun run;
        ScreenColorSamplerView* view = run.start(&context);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(run.grab->grabs, 1);
        // The still has a single colour, so the point clicked does not matter.
        QTest::mouseClick(view, Qt::LeftButton, {}, {10, 10});
        ASSERT_EQ(run.outcomes.size(), 1);
        EXPECT_EQ(run.outcomes[0].color, QColor("#FF3B30"));
        // The view is hidden by the click but must still exist here, as the test reads it through
        // a plain pointer.
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(run.grab->releases, 1);
    }
    {
        SamplerRun run;
        ScreenColorSamplerView* view = run.start(&context);
        ASSERT_NE(view, nullptr);
        QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_EQ(run.outcomes.size(), 1);
        EXPECT_TRUE(run.outcomes[0].cancelled());
    }
    {
        SamplerRun run;
        run.failStill = true;
        // With no still to show, no view opens and the error's text becomes the outcome's failure.
        EXPECT_EQ(run.start(&context), nullptr);
        ASSERT_EQ(run.outcomes.size(), 1);
        EXPECT_EQ(run.outcomes[0].failure, "That display is no longer available.");
    }
    {
        SamplerRun run;
        // Here the stills succeed and the grab does not. Null means that no view stays on screen
        // without the input grab.
        run.grab->answer = InputGrab::Result::failed;
        EXPECT_EQ(run.start(&context), nullptr) << "closed again";
        ASSERT_EQ(run.outcomes.size(), 1);
        EXPECT_TRUE(run.outcomes[0].failure.has_value());
    }
    // Handles events left over from the four runs while context still exists.
    QTest::qWait(0);
}

// Sources with nothing to take stills from (no display) end the pick at once with a reason.
TEST(ScreenColorSamplerRunTest, APickWithoutSourcesSaysNoScreenIsAvailable) {
    QObject context;
    QList<ScreenColorSampler::Outcome> none;
    ScreenColorSampler::pick(&context, [&none](const ScreenColorSampler::Outcome& o) { none << o; },
                             {});
    // The wait also gives a second outcome time to arrive, which the size check below would catch.
    QTest::qWait(0);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].failure, "No screen is available.");
}

} // namespace
