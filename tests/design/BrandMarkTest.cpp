#include "design/BrandMark.h"
#include "support/Contrast.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(int(x), int(y));
}
bool isWhite(const QColor& c) {
    return c.alpha() == 255 && c.red() > 235 && c.green() > 235 && c.blue() > 235;
}
} // namespace

TEST(BrandMark, PaletteRawValues) {
    EXPECT_EQ(BrandMark::toString(BrandMark::Palette::graphite), "graphite");
    EXPECT_EQ(BrandMark::paletteFromString("ivory"), BrandMark::Palette::ivory);
    EXPECT_FALSE(BrandMark::paletteFromString("Graphite").has_value());
    EXPECT_FALSE(BrandMark::paletteFromString("").has_value());
}

TEST(BrandMark, GlyphGeometryScalesWithTheSquare) {
    const BrandMark::Glyph g = BrandMark::glyph(QRectF(262, 268, 500, 500), 1.0);
    EXPECT_DOUBLE_EQ(g.lensRect.center().x(), 512);
    EXPECT_DOUBLE_EQ(g.lensRect.center().y(), 550.5);
    EXPECT_DOUBLE_EQ(g.lensRect.width(), 74);
    // The body's window leaves an empty ring 0.051 W wide around the lens.
    const QPointF ring(512 + 37 + 12.75, 550.5);
    EXPECT_FALSE(g.body.contains(ring));
    EXPECT_FALSE(g.lens.contains(ring));
    EXPECT_TRUE(g.body.contains(QPointF(512 + 70, 550.5)));
    // Brackets stay inside the square and reach its edges.
    const QRectF b = g.brackets.boundingRect();
    EXPECT_NEAR(b.left(), 262, 0.5);
    EXPECT_NEAR(b.bottom(), 768, 0.5);
}

TEST(BrandMark, SquircleFillsItsRectangle) {
    const QRectF r(0, 0, 300, 100);
    const QPainterPath p = BrandMark::squircle(r);
    EXPECT_EQ(p.elementAt(0).x, 300);
    EXPECT_NEAR(p.elementAt(360).x, 300, 1e-9);
    EXPECT_NEAR(p.elementAt(360).y, 50, 1e-9);
    EXPECT_NEAR(p.boundingRect().width(), 300, 1e-6);
    EXPECT_NEAR(p.boundingRect().height(), 100, 1e-6);
    EXPECT_TRUE(p.contains(QPointF(290, 60))); // fuller than an ellipse near the sides
    EXPECT_FALSE(p.contains(QPointF(1, 1)));
}

TEST(BrandMark, AppIconPixelProbe) {
    const QImage icon = BrandMark::appIcon(1024, BrandMark::Palette::aurora);
    ASSERT_EQ(icon.size(), QSize(1024, 1024));
    EXPECT_LT(at(icon, 40, 40).alpha(), 8);     // outside the plate
    EXPECT_EQ(at(icon, 512, 104).alpha(), 255); // plate, just inside its top edge
    EXPECT_LT(at(icon, 512, 96).alpha(), 255);  // just outside (only the shadow)
    EXPECT_TRUE(isWhite(at(icon, 380, 288)));   // top-left bracket arm, y = 268 + 19.5
    EXPECT_TRUE(isWhite(at(icon, 400, 600)));   // camera body
    EXPECT_FALSE(isWhite(at(icon, 300, 450)));  // plate between bracket and body
    const QColor lens = at(icon, 512, 552);
    EXPECT_GT(lens.blue(), 200);
    EXPECT_LT(lens.red(), 140); // the lens gradient, not white
    const QColor ring = at(icon, 512 + 50, 550);
    EXPECT_FALSE(isWhite(ring)); // the empty ring shows the plate
    EXPECT_EQ(ring.alpha(), 255);
    EXPECT_GT(at(icon, 499, 536).lightness(), lens.lightness() + 60); // catch light
    EXPECT_TRUE(BrandMark::appIcon(0, BrandMark::Palette::aurora).isNull());
}

TEST(BrandMark, PalettesColourTheGlyph) {
    const QImage ivory = BrandMark::appIcon(256, BrandMark::Palette::ivory);
    const QImage graphite = BrandMark::appIcon(256, BrandMark::Palette::graphite);
    const QColor ivoryBracket = at(ivory, 95, 72); // 1024-grid (380, 288) / 4
    EXPECT_LT(ivoryBracket.lightness(), 80);
    EXPECT_GT(at(ivory, 128, 40).lightness(), 235); // light plate
    const QColor graphiteBracket = at(graphite, 95, 72);
    EXPECT_GT(graphiteBracket.blue(), graphiteBracket.red()); // violet-blue gradient
    EXPECT_LT(at(graphite, 128, 240).lightness(), 60);        // dark plate
}

TEST(BrandMark, TrayIconDrawsAtEverySizeWithAnEmptyRing) {
    const QIcon icon = BrandMark::menuBarImage(true);
    for (int side : {18, 36, 180}) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(image.width(), side);
        const double unit = side / 18.0, w = 16 * unit;
        const double cx = unit + w / 2, cy = unit + 0.565 * w;
        EXPECT_GT(qAlpha(image.pixel(int(cx), int(cy))), 200) << side;
        if (side >= 180) {
            EXPECT_EQ(qAlpha(image.pixel(int(cx + 0.099 * w), int(cy))), 0);
            EXPECT_EQ(image.pixelColor(int(cx), int(cy)).rgb(), QColor(Qt::white).rgb());
        }
    }
    const QImage dark = BrandMark::menuBarImage(false).pixmap(QSize(180, 180)).toImage();
    EXPECT_EQ(dark.pixelColor(90, 100).rgb(), QColor(Qt::black).rgb());
}

// A tray panel's colour is unknown: trayer, for one, paints #f0f0f0 or #202020. Every outer
// edge of the mark must stand out from either, within two pixels, at the sizes trays ask for.
TEST(BrandMark, TrayMarkReadsOnLightAndDarkPanels) {
    const QIcon icon = BrandMark::menuBarImage(true);
    for (const QColor panel : {QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)}) {
        for (int side : {18, 22, 24, 32, 48}) {
            const QImage mark =
                icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
            // Where the bare mark has its outer edges: covered pixels beside the open panel
            // (the lens window inside the body is part of the mark's drawing, not its edge).
            QImage bare(side, side, QImage::Format_ARGB32_Premultiplied);
            bare.fill(Qt::transparent);
            {
                QPainter p(&bare);
                BrandMark::paintTemplate(p, QRectF(0, 0, side, side), Qt::white);
            }
            const auto inside = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < side && y < side;
            };
            const auto covered = [&](int x, int y) {
                return inside(x, y) && qAlpha(bare.pixel(x, y)) >= 128;
            };
            // The open panel: uncovered pixels reached from the border.
            QVector<bool> open(side * side, false);
            QList<QPoint> todo;
            for (int i = 0; i < side; ++i)
                todo << QPoint(i, 0) << QPoint(i, side - 1) << QPoint(0, i) << QPoint(side - 1, i);
            while (!todo.isEmpty()) {
                const QPoint q = todo.takeLast();
                if (!inside(q.x(), q.y()) || covered(q.x(), q.y()) || open[q.y() * side + q.x()])
                    continue;
                open[q.y() * side + q.x()] = true;
                todo << q + QPoint(1, 0) << q - QPoint(1, 0) << q + QPoint(0, 1)
                     << q - QPoint(0, 1);
            }
            const auto outside = [&](int x, int y) { return !inside(x, y) || open[y * side + x]; };
            const auto stands = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= side || y >= side)
                    return false;
                return contrastRatio(composite(mark.pixelColor(x, y), panel), panel) >= 3.0;
            };
            int edges = 0, readable = 0;
            QString failures;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    if (!covered(x, y) || !(outside(x - 1, y) || outside(x + 1, y) ||
                                            outside(x, y - 1) || outside(x, y + 1)))
                        continue;
                    ++edges;
                    bool found = false;
                    // Antialiasing blends the first pixel outside the mark: the rim may lie one
                    // pixel further out.
                    for (int dy = -2; dy <= 2 && !found; ++dy)
                        for (int dx = -2; dx <= 2 && !found; ++dx)
                            found = stands(x + dx, y + dy);
                    readable += found ? 1 : 0;
                    if (!found && failures.count('(') < 6)
                        failures += QStringLiteral(" (%1,%2)").arg(x).arg(y);
                }
            }
            ASSERT_GT(edges, 0);
            EXPECT_GE(readable, edges * 95 / 100)
                << side << " px on " << panel.name().toStdString() << ": " << readable << " of "
                << edges << " outer edge pixels stand out at 3:1; not:" << failures.toStdString();
        }
    }
}
