/*
 * Pins the design tokens by value and the drawing helpers by behaviour. Colours are compared
 * channel by channel, gradients by their end points and stops, motion curves by sampling their
 * progress, and rounded paths by asking which points they contain. The tests share no state and
 * can run in any order.
 */
#include "design/DS.h"

#include <QPainter>
#include <QVariantAnimation>
#include <gtest/gtest.h>

TEST(DS, TranslucencyBelongsOnlyToTheChipTokens) {
    const struct {
        const char* name;
        QColor color;
        int r, g, b, alpha;
    } cases[] = {
        {"g850", DS::Graphite::g850, 18, 19, 24, 255},
        {"g100", DS::Graphite::g100, 230, 232, 238, 255},
        {"accent", DS::accent, 111, 134, 255, 255},
        {"accentSoft", DS::accentSoft, 124, 140, 255, 61},  // 0.24
        {"accentRing", DS::accentRing, 150, 165, 255, 140}, // 0.55
        {"record", DS::record, 255, 69, 58, 255},
        {"success", DS::success, 50, 215, 75, 255},
        {"warning", DS::warning, 255, 179, 64, 255},
        {"NS.accentStart", DS::NS::accentStart, 154, 134, 255, 255},
        {"NS.accentEnd", DS::NS::accentEnd, 46, 208, 255, 255},
        {"NS.accent", DS::NS::accent, 124, 140, 255, 255},
    };
    // QColor compares 16-bit channels, so a token built from the fraction 0.24 would differ from
    // one built from 61, even though both read back as 61 in 8 bits.
    for (const auto& c : cases) {
        EXPECT_EQ(c.color, QColor(c.r, c.g, c.b, c.alpha)) << c.name;
    }
    // The painting accent is brighter than the view accent and equals the chip fill made opaque.
    EXPECT_NE(DS::NS::accent, DS::accent);
    // rgb() leaves the alpha out, so the soft accent's 61 does not matter here.
    EXPECT_EQ(DS::NS::accent.rgb(), DS::accentSoft.rgb());
}

TEST(DS, GradientsRunAlongTheirDirection) {
    // The origin is off zero and the sides differ, so a lost offset or swapped width and height
    // would show.
    const QRectF r(10, 20, 100, 50);
    const QLinearGradient accent = DS::accentGradient(r);
    EXPECT_EQ(accent.start(), r.topLeft());
    EXPECT_EQ(accent.finalStop(), r.bottomRight());
    EXPECT_EQ(accent.stops().first().second, DS::accentStart);
    EXPECT_EQ(accent.stops().last().second, DS::accentEnd);
    const QLinearGradient rec = DS::recordGradient(r);
    // The record gradient is vertical: its x may be anything as long as both ends agree.
    EXPECT_EQ(rec.start().y(), r.top());
    EXPECT_EQ(rec.finalStop().y(), r.bottom());
    EXPECT_EQ(rec.start().x(), rec.finalStop().x());
    EXPECT_EQ(rec.stops().first().second, QColor(255, 90, 79));
    EXPECT_EQ(rec.stops().last().second, QColor(229, 54, 44));
}

TEST(DS, AnimationsEndWhereTheyAim) {
    const DS::Motion& quick = DS::quick();
    EXPECT_EQ(quick.msecs, 140);
    EXPECT_NEAR(quick.curve.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(quick.curve.valueForProgress(1), 1, 1e-6);
    // Ease-out: most of the change happens early.
    EXPECT_GT(quick.curve.valueForProgress(0.5), 0.6);

    const DS::Motion& spring = DS::spring();
    EXPECT_NEAR(spring.curve.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(spring.curve.valueForProgress(1), 1, 1e-6);
    // A damped spring overshoots by exp(-πζ / √(1 - ζ²)). For ζ = 0.82 that is about 0.011, so the
    // sampled peak should be near 1.011 before the curve returns to 1.
    double peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, spring.curve.valueForProgress(i / 100.0));
    // Damping 0.82 overshoots slightly (about 1 %) and never wildly.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.05);

    // The curve knows progress from 0 to 1 but no time, so apply() has to pass on the duration as
    // well.
    QVariantAnimation animation;
    spring.apply(&animation);
    EXPECT_EQ(animation.duration(), spring.msecs);
}

TEST(DS, TheEntranceSpringIsSlowerAndBouncier) {
    // The duration follows from the spring. With ω = 2π / 0.7 ≈ 8.98 and ζ = 0.7 the envelope
    // exp(-ζωt) falls to 0.001 at ln(1000) / 6.28 ≈ 1.099 s. Changing the response or the damping
    // moves this number and the peak checked below.
    const DS::Motion& entrance = DS::entrance();
    EXPECT_NEAR(entrance.curve.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(entrance.curve.valueForProgress(1), 1, 1e-6);
    // Response 0.7 s, damping 0.7: settles within 0.1 % after about 1.1 s.
    EXPECT_NEAR(entrance.msecs, 1099, 2);
    EXPECT_GT(entrance.msecs, DS::spring().msecs);
    double peak = 0;
    for (int i = 0; i <= 200; ++i)
        peak = std::max(peak, entrance.curve.valueForProgress(i / 200.0));
    // Damping 0.7 overshoots by about 4.6 %.
    EXPECT_GT(peak, 1.03);
    EXPECT_LT(peak, 1.06);
}

TEST(DS, ContinuousCornersStayInsideAndSquareAtZero) {
    const QRectF r(0, 0, 100, 60);
    const QPainterPath square = DS::continuousRoundedRect(r, 0);
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_EQ(square.boundingRect(), r);

    const QPainterPath round = DS::continuousRoundedRect(r, 14);
    // On a circular corner this point would lie 13 × √2 ≈ 18.4 from the centre at (14, 14), well
    // beyond the radius of 14.
    EXPECT_FALSE(round.contains(QPointF(1, 1)));
    EXPECT_TRUE(round.contains(QPointF(50, 1)));  // the top edge is straight in the middle
    EXPECT_TRUE(round.contains(QPointF(14, 14))); // the corner's centre is inside
    EXPECT_TRUE(r.contains(round.boundingRect()));

    // A radius beyond half the short side gives a capsule, not a self-crossing path.
    const QPainterPath capsule = DS::continuousRoundedRect(r, 500);
    // Half the short side is 30, so the left cap is centred on (30, 30). The point (2, 30) is 28
    // away and inside; (2, 2) is about 39.6 away and outside.
    EXPECT_TRUE(capsule.contains(QPointF(50, 30)));
    EXPECT_TRUE(capsule.contains(QPointF(2, 30)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
}

TEST(DS, InterfaceFontsAreInterAndDejaVuMono) {
    const QFont ui = DS::systemFont(17, QFont::DemiBold);
    EXPECT_EQ(ui.families().first(), "Inter");
    EXPECT_EQ(ui.weight(), QFont::DemiBold);
    // 17 points are 17 logical pixels on a 96-dpi image.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    // families() gives the names asked for, while the painter's fontInfo() reports the font as
    // resolved for this image, so the size is read from the latter.
    QPainter p(&image);
    p.setFont(ui);
    EXPECT_NEAR(p.fontInfo().pixelSize(), 17, 1);
    EXPECT_EQ(DS::monospacedFont(12).families().first(), "DejaVu Sans Mono");
}
