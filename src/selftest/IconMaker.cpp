/*
 * Renders the brand mark into an iconset folder and draws a sheet for comparing the palettes.
 * runIfRequested turns the argument list into a folder and a palette, refuses symbolic links,
 * empties the old iconset and only then writes. Each picture goes through writePng, which reports
 * its own failure, so one bad file does not stop the rest. The sheet is built separately by
 * contactSheet, which shows a fixed set of palettes whatever palette the iconset uses.
 */
#include "selftest/IconMaker.h"

#include "design/BrandMark.h"
#include "design/DS.h"
#include "export/ImageExport.h"
#include "selftest/CommandLineMode.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace IconMaker {

namespace {

const QString kFlag = QStringLiteral("--make-icon");

QColor grey(qreal white) {
    return QColor::fromRgbF(float(white), float(white), float(white));
}

// The tray icon as a panel shows it: 36 × 36 in the panel's icon colour, with its label.
void drawPanelPreview(QPainter& p, int left, const QColor& fill, const QColor& ink,
                      const QString& label) {
    // The icon sits 12 below the top of the 60-high box and ends 12 above its bottom. The label
    // starts at left + 96, which is 20 past the icon's right edge at left + 76.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(left, 346, 360, 60), 12, 12);
    BrandMark::paintTemplate(p, QRectF(left + 40, 358, 36, 36), ink);
    p.setFont(DS::systemFont(15, QFont::Medium));
    p.setPen(ink);
    p.drawText(QRectF(left + 96, 365, 360 - 96, 30), Qt::AlignLeft | Qt::AlignTop, label);
}

// Encodes and writes one file; on failure says why on its own line.
bool writePng(const QImage& image, const QString& path) {
    // The reason follows the stage reached: rendering first, then encoding, and the write call
    // gets the same string to fill in its own.
    QString why = QStringLiteral("could not render the image");
    if (!image.isNull()) {
        const auto bytes = ImageExport::data(ScreenImage{image, 1.0}, ImageFormat::png, 0.9);
        why = QStringLiteral("could not encode the image");
        if (bytes && FileUtil::writeAtomically(path, *bytes, &why))
            return true;
    }
    CommandLineMode::printLine(QStringLiteral("could not write %1: %2").arg(path, why));
    return false;
}

} // namespace

QImage contactSheet() {
    QImage sheet(900, 430, QImage::Format_ARGB32_Premultiplied);
    if (sheet.isNull())
        return {};
    // A new QImage has uninitialised pixels, so the fill must come before any drawing.
    sheet.fill(grey(0.965));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const BrandMark::Palette palettes[] = {BrandMark::Palette::aurora, BrandMark::Palette::graphite,
                                           BrandMark::Palette::ivory};
    for (int i = 0; i < 3; ++i) {
        // Columns are 300 wide and a 256 icon fits with 22 on both sides (22 + 256 + 22). The
        // third column starts at 600, so its icon spans 622 to 878.
        const int c = 300 * i;
        const QImage icon = BrandMark::appIcon(256, palettes[i]);
        if (!icon.isNull())
            p.drawImage(c + 22, 22, icon);
        QString name = BrandMark::toString(palettes[i]);
        name[0] = name[0].toUpper();
        p.setFont(DS::systemFont(17, QFont::DemiBold));
        p.setPen(grey(0.2));
        p.drawText(QRectF(c, 284, 300, 40), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1. %2").arg(i + 1).arg(name));
    }
    drawPanelPreview(p, 60, grey(0.9), Qt::black, QStringLiteral("Menu bar (light)"));
    drawPanelPreview(p, 480, grey(0.17), Qt::white, QStringLiteral("Menu bar (dark)"));
    return sheet;
}

std::optional<int> runIfRequested(const QStringList& args) {
    const auto folderArg = CommandLineMode::arguments(args, kFlag, 1);
    if (!folderArg)
        return std::nullopt;
    const qsizetype at = args.indexOf(kFlag);
    // The palette is optional and follows the folder. With "--make-icon out graphite" the flag is
    // at `at`, the folder at `at + 1` and the palette at `at + 2`. A missing or unknown name falls
    // back to aurora.
    const BrandMark::Palette palette =
        at + 2 < args.size()
            ? BrandMark::paletteFromString(args[at + 2]).value_or(BrandMark::Palette::aurora)
            : BrandMark::Palette::aurora;

    CommandLineMode::ensureApplication();
    CommandLineMode::makeOutputUnbuffered();
    QString folder;
    if (!CommandLineMode::makeFolder(folderArg->first(), &folder)) {
        CommandLineMode::printLine(
            QStringLiteral("could not write %1: could not create the folder").arg(folder));
        return 1;
    }
    const QString iconset = folder + QStringLiteral("/AppIcon.iconset");
    // The iconset is cleared and the sheet replaced: through a link that would delete or
    // overwrite whatever the link points to, so a link is refused.
    for (const QString& path : {iconset, folder + QStringLiteral("/logo-options.png")}) {
        if (QFileInfo(path).isSymLink()) {
            CommandLineMode::printLine(
                QStringLiteral("refusing to write %1: it is a symbolic link").arg(path));
            return 1;
        }
    }
    // Removing the whole folder keeps leftovers of an earlier run out of the new set.
    QDir(iconset).removeRecursively();
    QDir().mkpath(iconset);

    int failures = 0;
    for (int base : {16, 32, 128, 256, 512}) {
        for (int scale : {1, 2}) {
            const QString name = QStringLiteral("icon_%1x%1%2.png")
                                     .arg(base)
                                     .arg(scale == 2 ? QStringLiteral("@2x") : QString());
            if (!writePng(BrandMark::appIcon(base * scale, palette), iconset + '/' + name))
                ++failures;
        }
    }
    if (!writePng(contactSheet(), folder + QStringLiteral("/logo-options.png")))
        ++failures;
    // The success line is printed only when every file was written.
    if (failures > 0)
        return 1;
    CommandLineMode::printLine(QStringLiteral("wrote %1 (%2) and logo-options.png")
                                   .arg(iconset, BrandMark::toString(palette)));
    return 0;
}

} // namespace IconMaker
