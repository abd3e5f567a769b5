#include "background/BackgroundRenderer.h"
#include "background/BackgroundFill.h"
#include "background/BackgroundPresets.h"
#include "support/TestDocumentServices.h"
#include "util/ColorHelpers.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Fill = BackgroundStyle::Fill;

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage filled(const Fill& fill, const BackgroundPictures& pictures, int w = 200, int h = 120) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    BackgroundFill::drawFill(p, fill, QRectF(0, 0, w, h), pictures);
    return image;
}

// The fill drawn with caches of its own, which hold no pictures yet.
QImage filled(const Fill& fill, int w = 200, int h = 120) {
    const TestDocumentServices own;
    return filled(fill, own.pictures, w, h);
}

ScreenImage rendered(const ScreenImage& image, const BackgroundStyle& style) {
    const TestDocumentServices own;
    return BackgroundRenderer::render(image, style, own.pictures);
}

QColor hex(const QString& text) {
    return *ColorHelpers::fromHex(text);
}

// Channel differences of at most `tolerance`.
::testing::AssertionResult near(const QColor& a, const QColor& b, int tolerance = 3) {
    const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                            std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name(QColor::HexArgb).toStdString() << " vs "
                                         << b.name(QColor::HexArgb).toStdString();
}

ScreenImage picture(int w, int h, double scale, const QColor& color = QColor(200, 210, 220)) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ScreenImage{image, scale};
}

} // namespace

TEST(BackgroundFill, GradientsRunAlongTheirAngle) {
    // 135°: first stop at the top-right corner, last at the bottom-left.
    const QImage sunset = filled(Fill::preset(0));
    EXPECT_TRUE(near(sunset.pixelColor(199, 0), hex("#FF7E5F")));
    EXPECT_TRUE(near(sunset.pixelColor(0, 119), hex("#FEB47B")));
    // 90° ("Paper"): top edge to bottom edge, the same along each row.
    const QImage paper = filled(Fill::preset(16));
    EXPECT_TRUE(near(paper.pixelColor(0, 0), hex("#F5F7FA")));
    EXPECT_TRUE(near(paper.pixelColor(199, 0), hex("#F5F7FA")));
    EXPECT_TRUE(near(paper.pixelColor(100, 119), hex("#E4E8EE")));
    // Three stops: the middle one halfway along the diagonal.
    const QImage deepSea = filled(Fill::preset(17), 200, 200);
    EXPECT_TRUE(near(deepSea.pixelColor(100, 100), hex("#203A43")));
}

TEST(BackgroundFill, OutOfRangePresetsClampAndOddFillsFallBack) {
    EXPECT_EQ(filled(Fill::preset(-4)), filled(Fill::preset(0)));
    EXPECT_EQ(filled(Fill::preset(99)), filled(Fill::preset(19)));
    EXPECT_EQ(filled(Fill::color("#12AB34")).pixelColor(5, 5), hex("#12AB34"));
    EXPECT_EQ(filled(Fill::color("not a colour")).pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(filled(Fill::transparent()).pixelColor(5, 5).alpha(), 0);

    // An unreadable picture draws "Sunset" at 135°.
    const QImage missing = filled(Fill::image("/nonexistent/picture.png"));
    EXPECT_TRUE(near(missing.pixelColor(199, 0), hex("#FF7E5F")));
}

TEST(BackgroundFill, WallpaperIsTheOceanGradientUntilAPictureIsCached) {
    TestDocumentServices own;
    ASSERT_FALSE(own.wallpaper.picture()) << "cache must start empty";
    const QImage before = filled(Fill::wallpaper(), own.pictures);
    EXPECT_TRUE(near(before.pixelColor(199, 0), hex("#2193B0")));
    EXPECT_TRUE(near(before.pixelColor(0, 119), hex("#6DD5ED")));

    // A cached picture covers the canvas, centred: a 100 × 100 picture, left half red and
    // right half blue, scaled to 200 wide shows its middle rows.
    QImage halves = canvas(100, 100);
    QPainter(&halves).fillRect(QRect(0, 0, 50, 100), Qt::red);
    QPainter(&halves).fillRect(QRect(50, 0, 50, 100), Qt::blue);
    own.wallpaper.setPicture(halves);
    const QImage after = filled(Fill::wallpaper(), own.pictures);
    EXPECT_EQ(after.pixelColor(10, 60), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(190, 60), QColor(Qt::blue));
    // A refresh that finds nothing keeps the picture.
    own.wallpaper.setPicture(QImage());
    EXPECT_TRUE(own.wallpaper.picture());
}

TEST(BackgroundRenderer, RendersAtTheImageScale) {
    const ScreenImage image = picture(400, 200, 2); // 200 × 100 points
    const ScreenImage out = rendered(image, BackgroundStyle());
    EXPECT_EQ(out.scale, 2);
    EXPECT_EQ(out.image.size(), QSize(656, 456)); // 328 × 228 points
    // The picture sits in the frame at (64, 64) points.
    EXPECT_EQ(out.image.pixelColor(128 + 200, 128 + 100), QColor(200, 210, 220));
    // The canvas corners show the default gradient's ends.
    EXPECT_TRUE(near(out.image.pixelColor(655, 0), hex("#FF7E5F")));
    EXPECT_TRUE(near(out.image.pixelColor(0, 455), hex("#FEB47B")));
}

TEST(BackgroundRenderer, ShadowIsSoftAndFallsBelowTheFrame) {
    BackgroundStyle style;
    style.fill = Fill::color("#FFFFFF");
    style.shadow = 0;
    const ScreenImage image = picture(200, 100, 1);
    const QImage flat = rendered(image, style).image;
    // Below the frame (64…164) only the fill shows without a shadow.
    EXPECT_EQ(flat.pixelColor(164, 170), QColor(Qt::white));

    style.shadow = 1; // black at 50 %, 14 pixels down, blur 48
    const QImage shaded = rendered(image, style).image;
    const auto darkness = [&](int y) { return 255 - shaded.pixelColor(164, y).red(); };
    // Darkest just below the frame, fading out smoothly with distance, gone far away.
    EXPECT_GT(darkness(166), 40);
    EXPECT_LT(darkness(166), 128);
    EXPECT_GT(darkness(166), darkness(180));
    EXPECT_GT(darkness(180), darkness(200));
    EXPECT_GT(darkness(200), 0);
    EXPECT_LT(darkness(227), 5);
    // The shadow's offset is downward: less of it above the frame than below.
    EXPECT_LT(255 - shaded.pixelColor(164, 60).red(), darkness(168));
}

TEST(BackgroundRenderer, ClipOffDrawsOnlyTheFillAndTheSquarePicture) {
    BackgroundStyle style;
    style.fill = Fill::color("#000000");
    style.inset = 10;
    style.cornerRadius = 40;
    style.clipContent = false;
    const ScreenImage image = picture(100, 100, 1, QColor(Qt::red));
    const QImage out = rendered(image, style).image;
    EXPECT_EQ(out.size(), QSize(248, 248));
    // The inset band shows the fill, not the inset colour; the corner is square.
    EXPECT_EQ(out.pixelColor(69, 120), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(74, 74), QColor(Qt::red));

    style.clipContent = true;
    const QImage clipped = rendered(image, style).image;
    EXPECT_EQ(clipped.pixelColor(69, 120), QColor(Qt::red)); // inset in the edge colour
    EXPECT_NE(clipped.pixelColor(65, 65), QColor(Qt::red));  // rounded corner
}

TEST(BackgroundRenderer, ACanvasPastTheSizeBoundReturnsTheInput) {
    const ScreenImage huge = picture(33000, 10, 1);
    const ScreenImage out = rendered(huge, BackgroundStyle());
    EXPECT_EQ(out.image.cacheKey(), huge.image.cacheKey());
}
