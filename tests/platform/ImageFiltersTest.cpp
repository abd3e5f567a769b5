// The directional and zoom blurs of the image filters, on small synthetic pictures.
#include "platform/imaging/ImageFilters.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QImage dot(QSize size, QPoint at) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    image.setPixel(at, qRgb(255, 255, 255));
    return image;
}

// The pixels brighter than black, as "x,y" in row order.
QStringList lit(const QImage& image) {
    QStringList out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 0)
                out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out;
}

} // namespace

TEST(ImageFilters, LineBlurSpreadsAlongItsAngle) {
    using std::numbers::pi;
    const struct {
        const char* what;
        double radius, angle;
        QStringList pixels;
        int level; // 255 shared by the taps
    } cases[] = {
        {"across", 2, 0, {"8,10", "9,10", "10,10", "11,10", "12,10"}, 51},
        {"backwards is the same line", 2, pi, {"8,10", "9,10", "10,10", "11,10", "12,10"}, 51},
        {"down", 2, pi / 2, {"10,8", "10,9", "10,10", "10,11", "10,12"}, 51},
        // 2.9 along a diagonal reaches 2 pixels each way along x and y.
        {"diagonal", 2.9, pi / 4, {"8,8", "9,9", "10,10", "11,11", "12,12"}, 51},
        {"other diagonal", 2.9, -pi / 4, {"12,8", "11,9", "10,10", "9,11", "8,12"}, 51},
        {"under a pixel either way", 0.4, 0, {"10,10"}, 255},
    };
    for (const auto& c : cases) {
        const QImage blurred = ImageFilters::lineBlur(dot({21, 21}, {10, 10}), c.radius, c.angle);
        QStringList expected = c.pixels;
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const auto y = [](const QString& s) { return s.section(',', 1).toInt(); };
            const auto x = [](const QString& s) { return s.section(',', 0, 0).toInt(); };
            return std::pair(y(a), x(a)) < std::pair(y(b), x(b));
        });
        EXPECT_EQ(lit(blurred), expected) << c.what;
        EXPECT_NEAR(qRed(blurred.pixel(10, 10)), c.level, 1) << c.what;
    }
}

TEST(ImageFilters, BlursRepeatTheEdgesAndKeepFlatAreas) {
    QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgb(200, 30, 10));
    EXPECT_EQ(ImageFilters::lineBlur(red, 12, 0.7), red);
    EXPECT_EQ(ImageFilters::zoomBlur(red, {5, 5}, 7), red);
}

TEST(ImageFilters, ZoomBlurStreaksOutwardsFromItsCentre) {
    // A dot 40 pixels right of the centre of a 101 × 101 picture; the farthest corner is
    // 71.4 pixels from the centre, so 8 pixels of smear there are about 4.5 at the dot.
    const QImage blurred = ImageFilters::zoomBlur(dot({101, 101}, {90, 50}), {50.5, 50.5}, 8);
    const QStringList streak = lit(blurred);
    ASSERT_FALSE(streak.isEmpty());
    for (const QString& at : streak)
        EXPECT_EQ(at.section(',', 1).toInt(), 50) << at.toStdString(); // along the ray only
    EXPECT_EQ(streak.first(), "90,50");
    EXPECT_TRUE(streak.contains("94,50"));
    EXPECT_LE(streak.last().section(',', 0, 0).toInt(), 95);
    EXPECT_LT(qRed(blurred.pixel(90, 50)), 128); // shared among the copies
    // The centre stays sharp; under half a pixel nothing moves.
    const QImage centred = dot({101, 101}, {50, 50});
    EXPECT_EQ(ImageFilters::zoomBlur(centred, {50.5, 50.5}, 8), centred);
    EXPECT_EQ(ImageFilters::zoomBlur(dot({101, 101}, {90, 50}), {50.5, 50.5}, 0.4),
              dot({101, 101}, {90, 50}));
}

// The zoom blur is the mean of its copies scaled up about the centre, each taking the
// nearest pixel: checked pixel by pixel against that definition on noise, at a width that is
// no multiple of the vector loops' sixteen channels, for a few and for the most copies.
TEST(ImageFilters, ZoomBlurIsTheMeanOfItsScaledCopies) {
    QImage noise(203, 61, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            const int a = random.bounded(256);
            noise.setPixel(
                x, y,
                qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a));
        }
    const QPointF c(70.3, 22.8);
    for (const double amount : {2.0, 30.0}) {
        const QImage blurred = ImageFilters::zoomBlur(noise, c, amount);
        const int copies = std::clamp(int(std::ceil(amount / 1.5)) + 1, 2, 16);
        const double farthest = std::hypot(std::max(c.x(), noise.width() - c.x()),
                                           std::max(c.y(), noise.height() - c.y()));
        int worst = 0;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                double sum[4] = {0, 0, 0, 0};
                for (int j = 0; j < copies; ++j) {
                    const double inverse = 1 / (1 + amount / farthest * j / (copies - 1));
                    const auto at = [&](double centre, int v, int size) {
                        return std::clamp(
                            int(std::lround(centre + (v + 0.5 - centre) * inverse - 0.5)), 0,
                            size - 1);
                    };
                    const QRgb p =
                        noise.pixel(at(c.x(), x, noise.width()), at(c.y(), y, noise.height()));
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
                }
                const QRgb got = blurred.pixel(x, y);
                const int channels[4] = {qRed(got), qGreen(got), qBlue(got), qAlpha(got)};
                for (int k = 0; k < 4; ++k)
                    worst =
                        std::max(worst, std::abs(channels[k] - int(std::lround(sum[k] / copies))));
            }
        EXPECT_LE(worst, 1) << amount;
    }
}
