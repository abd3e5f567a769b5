// Check boxes under the application's dark style: the box shows when off, and on it is the
// accent colour with a white tick, also in a list's rows.
#include "AppearanceFixture.h"
#include "design/DS.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

class CheckBoxLookTest : public AppearanceFixture {};

// The check box's indicator as drawn, on the window's colour.
QImage indicator(QCheckBox& box, QWidget& window) {
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect r = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    return window.grab(QRect(box.mapTo(&window, r.topLeft()), r.size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Pixels of `image` whose colour differs from `ground` by more than `by` in lightness, and
// those close to `colour`.
int differing(const QImage& image, const QColor& ground, int by) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += std::abs(image.pixelColor(x, y).lightness() - ground.lightness()) > by;
    return n;
}
int near(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 24;
        }
    return n;
}

TEST_F(CheckBoxLookTest, TheBoxShowsOffAndOn) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* off = new QCheckBox(QStringLiteral("Make a timelapse video at the end"));
    auto* on = new QCheckBox(QStringLiteral("Mute"));
    on->setChecked(true);
    column->addWidget(off);
    column->addWidget(on);
    window.resize(320, 80);
    window.show();
    const QColor ground = window.palette().color(QPalette::Window);

    const QImage offBox = indicator(*off, window);
    const QImage onBox = indicator(*on, window);
    ASSERT_FALSE(offBox.isNull());
    // Off: a rim that stands out from the window around the box.
    EXPECT_GT(differing(offBox, ground, 25), offBox.width() * 2) << "no box is drawn when off";
    EXPECT_EQ(near(offBox, DS::accent), 0);
    // On: the box filled with the accent, a white tick inside.
    EXPECT_GT(near(onBox, DS::accent), onBox.width() * onBox.height() / 4);
    EXPECT_GT(near(onBox, Qt::white), 3);

    if (const QString keep = qEnvironmentVariable("DESIGN_SHOTS"); !keep.isEmpty())
        window.grab().save(keep + "/checkboxes.png");
}

} // namespace
