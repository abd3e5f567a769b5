/*
 * Exercises the --render-test mode inside the test process, by calling its entry point and
 * capturing standard output. The main test compares the printed sizes with the files on disk and
 * samples two corners of the default background. The others cover a failed write, missing
 * arguments, the naming of sibling files and the uneven test picture. The run's status is an
 * optional, so "did not apply" and "ran and failed" can be told apart.
 */
#include "background/BackgroundPresets.h"
#include "selftest/RenderTestImages.h"
#include "selftest/SelfTest.h"
#include "util/ColorHelpers.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty status means that the mode was not requested or lacked its argument; a value is the
// exit status of a mode that ran.
struct ModeRun {
    std::optional<int> status;
    QStringList lines;
};

ModeRun renderTest(const QString& output) {
    // Capturing must be ended by GetCapturedStdout before it can begin again, so both calls sit in
    // this one function around the run.
    testing::internal::CaptureStdout();
    ModeRun run;
    run.status = SelfTest::runIfRequested({"vistrel", "--render-test", output});
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    // The output ends in a line break, and without skipping empty parts the list would gain an
    // empty last entry.
    run.lines = printed.split('\n', Qt::SkipEmptyParts);
    return run;
}

// Allows 3 steps per channel, for rounding in the gradient; alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST(RenderSelfTest, PrintsItsFourLinesAndWritesSixFiles) {
    QTemporaryDir dir;
    const QString output = dir.filePath("r.png");
    const ModeRun run = renderTest(output);
    ASSERT_EQ(run.status, 0);
    // Sizes in the text are in points, and the files hold twice that in pixels: 910 x 440 becomes
    // 1820 x 880, and 604 x 340 becomes 1208 x 680. The ratio 604 / 340 prints as 1.776, slightly
    // under 16:9 because the sides are whole numbers.
    EXPECT_EQ(
        run.lines,
        QStringList({"wrote " + output + " 1800x1120 @2.0x", "crop width 600 -> undo width 1800",
                     "styles: content (0.0, 0.0, 910.0, 440.0) output (910.0, 440.0)",
                     "bg default (548.0, 388.0), 16:9 (604.0, 340.0) ratio 1.776, balance "
                     "content (20.0, 30.0, 440.0, 280.0) margin 64.0"}));

    const struct {
        const char* name;
        QSize size;
    } files[] = {
        {"r.png", {1800, 1120}},           {"r-styles.png", {1820, 880}},
        {"r-bg-default.png", {1096, 776}}, {"r-bg-169.png", {1208, 680}},
        {"r-uneven-src.png", {1200, 800}}, {"r-bg-balanced.png", {1392, 1072}},
    };
    for (const auto& f : files) {
        const QImage image(dir.filePath(f.name));
        EXPECT_EQ(image.size(), f.size) << f.name;
    }
    // Together with the six names above, this count shows that nothing else was left in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6);

    // The default background runs "Sunset" from the top-right to the bottom-left corner.
    const QImage bg(dir.filePath("r-bg-default.png"));
    // The test depends on this preset being first in the list and on its stops running from the
    // first colour at the top right to the last at the bottom left.
    const auto& sunset = BackgroundPresets::all()[0];
    EXPECT_TRUE(near(bg.pixelColor(bg.width() - 1, 0), *ColorHelpers::fromHex(sunset.stops[0])));
    EXPECT_TRUE(
        near(bg.pixelColor(0, bg.height() - 1), *ColorHelpers::fromHex(sunset.stops.last())));
}

TEST(RenderSelfTest, AWriteThatFailsPrintsOneErrorLineAndFails) {
    QTemporaryDir dir;
    // The parent folders do not exist and the mode does not create them, so the first write fails.
    const ModeRun run = renderTest(dir.filePath("missing/folder/r.png"));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_TRUE(run.lines[0].startsWith("error: ")) << run.lines[0].toStdString();
}

TEST(RenderSelfTest, DeclinesWithoutItsArgument) {
    // The result is an optional, so these checks test that it is empty. A run that ended with
    // status 0 would hold a value and count as true here.
    EXPECT_FALSE(SelfTest::runIfRequested({"vistrel", "--render-test"}));
    EXPECT_FALSE(SelfTest::runIfRequested({"vistrel"}));
}

// A dot counts as the start of an extension only in the last path component and not at its
// beginning. So "r.test.jpg" loses just ".jpg", while "a.dir/file" and "out/.hidden" stay whole.
TEST(RenderSelfTest, SiblingsDropTheExtensionOnly) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"out/r.png", "out/r"},         {"out/r", "out/r"},
        {"r.test.jpg", "r.test"},       {"a.dir/file", "a.dir/file"},
        {"out/.hidden", "out/.hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelfTest::siblingBase(c.path), c.base) << c.path;
}

TEST(RenderSelfTest, UnevenPictureHasItsBoxWhereTheMarginsSay) {
    const ScreenImage image = RenderTestImages::unevenMargins();
    EXPECT_EQ(image.image.size(), QSize(1200, 800));
    // At two pixels per point the box starts at (40, 60). Its 440 x 280 points cover 880 x 560
    // pixels, so the last pixel inside is (919, 619). The checks below step one pixel past the
    // left, right and bottom edges.
    const QColor box = image.image.pixelColor(40, 60); // (20, 30) points
    EXPECT_EQ(box, image.image.pixelColor(919, 619));
    EXPECT_NE(box, image.image.pixelColor(39, 60));
    EXPECT_NE(box, image.image.pixelColor(920, 619));
    EXPECT_NE(box, image.image.pixelColor(919, 620));
}
