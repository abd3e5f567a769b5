// The sampler's view over a frozen still: which pixel a point hits at each scale, and that
// it reports once, a colour for a click and none for Esc.
#include "tools/ScreenColorSamplerView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

ScreenImage still(double scale) {
    QImage image(int(200 * scale), int(100 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(int(150 * scale), int(50 * scale), qRgb(10, 20, 30));
    return {image, scale};
}

TEST(ScreenColorSamplerTest, PointsMapToPixelsOfTheStill) {
    for (double scale : {1.0, 2.0}) {
        ScreenColorSamplerView view(still(scale), QRect(0, 0, 200, 100), {});
        EXPECT_EQ(view.colorAt({150.2, 50.4}), QColor(10, 20, 30)) << scale;
        EXPECT_EQ(view.colorAt({10, 10}), QColor(Qt::white)) << scale;
        EXPECT_EQ(view.colorAt({200, 50}), std::nullopt) << scale;
        EXPECT_EQ(view.colorAt({-0.5, 50}), std::nullopt) << scale;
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
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), QColor(10, 20, 30));

    reports.clear();
    auto* other = new ScreenColorSamplerView(still(1), QRect(0, 0, 200, 100),
                                             [&](const std::optional<QColor>& c) { reports << c; });
    other->show();
    QTest::keyClick(other, Qt::Key_Escape);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), std::nullopt);
    QTest::qWait(0);
}

} // namespace
