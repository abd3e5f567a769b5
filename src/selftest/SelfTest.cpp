/*
 * Drives the annotation document and the background renderer on synthetic pictures and saves what
 * they produce. runIfRequested calls run(), which works through the steps in order with one set of
 * picture caches. A failed comparison only clears `passed`, so later steps still run and print,
 * whereas a file that cannot be made throws and ends the run. The catch blocks turn such errors
 * into one printed line and exit status 1.
 */
#include "selftest/SelfTest.h"

#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotateError.h"
#include "background/BackgroundCaches.h"
#include "background/BackgroundRenderer.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "selftest/CommandLineMode.h"
#include "selftest/RenderTestImages.h"
#include "selftest/RenderTestMarks.h"
#include "util/FileUtil.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace SelfTest {
namespace {

using CommandLineMode::number;
using CommandLineMode::printLine;

// Derives from UserError so that a failed write reaches the second catch block of runIfRequested,
// which prints the message alone.
class WriteError : public UserError {
public:
    using UserError::UserError;
};

// PNG data of an image, as every file of this mode is written.
QByteArray pngData(const ScreenImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A null image is caught before the encoder sees it and raises the same error as a failed
    // encoding.
    if (image.isNull() || !writer.write(image.image))
        throw AnnotateError::imageNotEncodable();
    return bytes;
}

void writePng(const ScreenImage& image, const QString& path) {
    // Encoding comes first, so an image that cannot be encoded throws before the target path is
    // touched.
    const QByteArray bytes = pngData(image);
    QString why;
    if (!FileUtil::writeAtomically(path, bytes, &why))
        throw WriteError(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, why));
}

QSizeF pointSize(const ScreenImage& image) {
    return image.pointSize();
}

BackgroundStyle sixteenNineStyle() {
    BackgroundStyle style;
    style.fill = BackgroundStyle::Fill::preset(11); // Candy
    style.padding = 40;
    style.aspect = BackgroundStyle::Aspect::sixteenNine;
    style.alignment = {2, 2};
    return style;
}

BackgroundStyle balancedStyle() {
    BackgroundStyle style;
    style.fill = BackgroundStyle::Fill::preset(7); // Sky
    style.autoBalance = true;
    return style;
}

// Runs every step; false when a check failed. Throws when a file cannot be made.
bool run(const QString& output) {
    bool passed = true;
    // For "out/a.png" the base is "out/a", which gives names such as "out/a-styles.png".
    const QString base = siblingBase(output);
    // The user's settings, as the application reads them, and caches of the check's own.
    const auto defaults = std::make_unique<Defaults>(AppPaths::settingsFile());
    const BackgroundCaches caches(nullptr);

    const ScreenImage picture = RenderTestImages::synthetic(900, 560, 2);
    AnnotateDocument tools(picture, *defaults, caches.pictures);
    for (const Annotation& a : RenderTestMarks::toolSheet())
        tools.add(a);
    // Flattened before the crop below, so the saved sheet shows the full picture.
    const ScreenImage flat = tools.flattened();
    writePng(flat, output);
    printLine(QStringLiteral("wrote %1 %2x%3 @%4x")
                  .arg(output)
                  .arg(flat.image.width())
                  .arg(flat.image.height())
                  .arg(number(flat.scale)));

    // Undo must bring back the whole picture that the crop cut down.
    tools.crop(QRectF(10, 10, 300, 200));
    // The width is read in pixels: 300 points at scale 2 must give 600, and undo must return to
    // 900 * 2 = 1800.
    const int cropped = tools.base().image.width();
    tools.undo();
    const int restored = tools.base().image.width();
    printLine(QStringLiteral("crop width %1 -> undo width %2").arg(cropped).arg(restored));
    passed &= cropped == 600 && restored == picture.image.width();

    AnnotateDocument styles(RenderTestImages::synthetic(760, 420, 2), *defaults, caches.pictures);
    for (const Annotation& a : RenderTestMarks::styleSheet())
        styles.add(a);
    // The point lies on the right edge of the 760-point-wide picture. The content bounds and
    // output size printed below show how the document deals with a layer placed there; neither is
    // compared with an expected value.
    styles.addImageLayer(RenderTestImages::synthetic(300, 200, 2), QPointF(760, 340));
    const ScreenImage styled = styles.flattened();
    writePng(styled, base + QStringLiteral("-styles.png"));
    printLine(QStringLiteral("styles: content %1 output %2")
                  .arg(CommandLineMode::rect(styles.contentBounds()),
                       CommandLineMode::size(pointSize(styled))));

    // Both background styles get the same source, so differences between the two files come from
    // the style.
    const ScreenImage source = RenderTestImages::synthetic(420, 260, 2);
    const ScreenImage onDefault =
        BackgroundRenderer::render(source, BackgroundStyle(), caches.pictures);
    writePng(onDefault, base + QStringLiteral("-bg-default.png"));
    const ScreenImage onWide =
        BackgroundRenderer::render(source, sixteenNineStyle(), caches.pictures);
    writePng(onWide, base + QStringLiteral("-bg-169.png"));
    // A render that returns its input drew no background.
    passed &=
        onDefault.image.size() != source.image.size() && onWide.image.size() != source.image.size();

    const ScreenImage uneven = RenderTestImages::unevenMargins();
    const ScreenImage onBalanced =
        BackgroundRenderer::render(uneven, balancedStyle(), caches.pictures);
    // The source is saved too, so the uneven margins can be compared with the balanced result.
    writePng(uneven, base + QStringLiteral("-uneven-src.png"));
    writePng(onBalanced, base + QStringLiteral("-bg-balanced.png"));

    // Measured separately from the render above, because the rendered picture does not tell
    // whether a balance was found.
    const auto balanced = BackgroundRenderer::balance(uneven);
    passed &= balanced.has_value();
    const QSizeF wide = pointSize(onWide);
    // The ratio is printed but not checked; an exact 16:9 picture shows 1.778. When balance()
    // found nothing, the check has already failed and the line shows an empty rectangle and margin
    // -1.
    printLine(QStringLiteral("bg default %1, 16:9 %2 ratio %3, balance content %4 margin %5")
                  .arg(CommandLineMode::size(pointSize(onDefault)), CommandLineMode::size(wide),
                       QString::asprintf("%.3f", wide.width() / wide.height()),
                       CommandLineMode::rect(balanced ? balanced->content : QRectF()),
                       number(balanced ? balanced->margin : -1.0)));
    return passed;
}

} // namespace

// Cuts at the last dot only if it lies in the file name and is not its first character.
// "out/a.b.png" gives "out/a.b", while "out.d/file" and "out/.hidden" come back whole. Without a
// slash the index is -1, so the same test keeps ".png" and shortens "a.png" to "a".
QString siblingBase(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    if (dot > slash + 1)
        return path.left(dot);
    return path;
}

// Gives nullopt when the mode's arguments are not found, so the caller can go on; otherwise the
// value is the exit status.
std::optional<int> runIfRequested(const QStringList& args) {
    const auto found = CommandLineMode::arguments(args, QStringLiteral("--render-test"), 1);
    if (!found)
        return std::nullopt;
    CommandLineMode::ensureApplication();
    // Only these two error types are turned into a status; any other exception passes on to the
    // caller.
    try {
        return run(found->first()) ? 0 : 1;
    } catch (const AnnotateError& error) {
        // An error with a domain and a code names both.
        printLine(QStringLiteral("error: %1 error %2: %3")
                      .arg(AnnotateError::domain())
                      .arg(error.code())
                      .arg(error.message()));
        return 1;
    } catch (const UserError& error) {
        printLine(QStringLiteral("error: ") + error.message());
        return 1;
    }
}

} // namespace SelfTest
