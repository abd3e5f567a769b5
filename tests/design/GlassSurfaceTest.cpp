/*
 * Paints the glass surface into transparent images and reads single pixels back to judge shadow,
 * tint, rim and corners. The paint helper leaves the shadow's margins around the surface even when
 * no shadow is drawn, so the same coordinates mean the same spot in each image of a given surface
 * size. The panel test goes through a real widget instead and checks that its margins and surface
 * agree with those numbers.
 */
#include "design/GlassSurface.h"
#include "design/GlassPanel.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints the surface into a transparent image with the shadow's room around it.
QImage paintGlass(QSize surface, qreal radius, bool shadow, bool translucent) {
    const QMargins m = GlassSurface::shadowMargins(true);
    QImage image(surface.grownBy(m), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the alpha readings outside the surface
    // would mean nothing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    GlassSurface::paint(p, QRectF(QPointF(m.left(), m.top()), QSizeF(surface)), radius, shadow,
                        translucent);
    return image;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(GlassSurface, ShadowFallsBelowOnlyWhenAsked) {
    const QSize surface(200, 60);
    const QMargins m = GlassSurface::shadowMargins(true);
    // The bottom margin is the largest because the shadow is shifted downwards. A 200 × 60 surface
    // therefore needs an image of 244 × 104.
    EXPECT_EQ(m, QMargins(22, 8, 22, 36));
    EXPECT_EQ(GlassSurface::shadowMargins(false), QMargins());

    const QImage with = paintGlass(surface, 14, true, true);
    const QImage without = paintGlass(surface, 14, false, true);
    // Here 8 + 60 + 14 = 82, which is still inside the image's 104 rows.
    const int belowY = m.top() + surface.height() + 14; // 14 below the surface's bottom edge
    const int midX = m.left() + surface.width() / 2;
    EXPECT_GT(alphaAt(with, midX, belowY), 20);
    EXPECT_EQ(alphaAt(without, midX, belowY), 0);
    // Above the surface the offset shadow is much fainter than below it.
    EXPECT_LT(alphaAt(with, midX, 2), alphaAt(with, midX, belowY));

    // Inside, both carry the same tint: the shadow never shows through the glass.
    const int cy = m.top() + surface.height() / 2;
    // Compares colour as well as alpha, so a shadow painted beneath the tint would fail here even
    // if it were faint.
    EXPECT_EQ(with.pixel(midX, cy), without.pixel(midX, cy));
    EXPECT_NEAR(alphaAt(with, midX, cy), 158, 1); // tint at 0.62
}

TEST(GlassSurface, RimIsBrighterAlongTheTop) {
    const QSize surface(200, 80);
    const QMargins m = GlassSurface::shadowMargins(true);
    const QImage image = paintGlass(surface, 14, false, true);
    // The middle column stays clear of the rounded corners, so the three samples differ by height
    // alone.
    const int midX = m.left() + surface.width() / 2;
    const QColor top = image.pixelColor(midX, m.top());
    const QColor bottom = image.pixelColor(midX, m.top() + surface.height() - 1);
    const QColor inside = image.pixelColor(midX, m.top() + surface.height() / 2);
    EXPECT_GT(top.lightness(), bottom.lightness());
    EXPECT_GT(bottom.lightness(), inside.lightness()); // the faint all-round rim
}

TEST(GlassSurface, CornersFollowTheRadius) {
    const QSize surface(100, 50);
    const QMargins m = GlassSurface::shadowMargins(true);
    const QImage square = paintGlass(surface, 0, false, true);
    const QImage round = paintGlass(surface, 14, false, true);
    // The sampled pixel is the surface's own top left corner at (22, 8): painted with radius 0,
    // cut away with radius 14.
    EXPECT_GT(alphaAt(square, m.left(), m.top()), 100);
    EXPECT_EQ(alphaAt(round, m.left(), m.top()), 0);
}

TEST(GlassSurface, OpaqueWithoutCompositorAndNoShadow) {
    const QSize surface(120, 40);
    const QMargins m = GlassSurface::shadowMargins(true);
    // A shadow is requested here, but without translucency the request is overridden: the surface
    // turns opaque and the space below stays empty.
    const QImage image = paintGlass(surface, 10, true, false);
    EXPECT_EQ(alphaAt(image, m.left() + 60, m.top() + 20), 255);
    EXPECT_EQ(alphaAt(image, m.left() + 60, m.top() + surface.height() + 14), 0);
}

TEST(GlassPanel, KeepsLayoutsOnTheSurface) {
    GlassPanel panel(16, true);
    panel.resize(300, 120);
    // Offscreen windows blend, so the panel is translucent with room for its shadow.
    ASSERT_TRUE(GlassSurface::translucencyAvailable());
    EXPECT_EQ(panel.contentsMargins(), GlassSurface::shadowMargins(true));
    // The margins take 22 + 22 from the width and 8 + 36 from the height: 300 - 44 = 256 and 120 -
    // 44 = 76. The pixel sampled below, (150, 46), is the centre of that rectangle.
    EXPECT_EQ(panel.surfaceRect(), QRect(22, 8, 256, 76));
    const QImage shot = panel.grab().toImage();
    EXPECT_GT(qAlpha(shot.pixel(150, 46)), 100);
}
