/*
 * Checks ScrollStitcher against a page whose right answer is known in advance. check() draws the
 * content once and builds the finished page from it, then feeds each run's frames to a new
 * stitcher in offset order. The stitched image is written to disk, turned upright if the run was
 * horizontal, and compared with the finished page by row hashes. What the stitcher says about
 * single steps is only printed; the exit status rests on the pixels, the file writes and the
 * stitcher delivering an image at all.
 */
#include "selftest/StitchSelfTest.h"

#include "design/DS.h"
#include "export/ImageExport.h"
#include "selftest/CommandLineMode.h"
#include "util/FileUtil.h"
#include "util/ScrollStitcher.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace StitchSelfTest {
namespace {

using CommandLineMode::printLine;

constexpr int pageWidth = 700;
constexpr int contentHeight = 5000;
constexpr int frameHeight = 900;
constexpr int titleRows = 70;
constexpr int bottomRows = 50;
constexpr int visibleRows = frameHeight - titleRows - bottomRows; // 780
// The frame at this offset ends exactly on the last content row: 4220 + 780 = 5000.
constexpr int lastOffset = contentHeight - visibleRows;           // 4220
constexpr int thumbWidth = 8;
constexpr int thumbHeight = 121;
// Given to the stitcher and also left out of the comparison, so both must use this one value. It
// has to cover the thumb's columns: 689 to 696 lie within 660 to 699, and 3 to 10 within 0 to 39.
constexpr int scrollbarMargin = 40;
constexpr qint64 maxLength = 40000;

QColor titleColor() {
    return QColor::fromRgbF(0.15f, 0.18f, 0.3f);
}

QColor bottomColor() {
    return QColor::fromRgbF(0.9f, 0.9f, 0.93f);
}

QImage bitmap(int width, int height) {
    QImage image(width, height, ScrollStitcher::kFormat);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn or
    // compared.
    image.fill(Qt::transparent);
    return image;
}

// A kind outside the four cases falls through to an empty word, so the step would show as a blank
// in the printed list.
QString stepWord(const ScrollStitcher::AddResult& result) {
    using Kind = ScrollStitcher::AddResult::Kind;
    switch (result.kind) {
    case Kind::added:
        return QStringLiteral("+%1").arg(result.rows);
    case Kind::same:
        return QStringLiteral("same");
    case Kind::noOverlap:
        return QStringLiteral("NO-OVERLAP");
    case Kind::full:
        return QStringLiteral("full");
    }
    return {};
}

// Encodes and writes one stitched page; the error text, empty when it was written.
QString writePng(const QImage& image, const QString& path) {
    // Encoding finishes in memory before the path is touched, so a failed encode leaves an earlier
    // file of that name as it was.
    const auto png =
        ImageExport::data(ScreenImage{image, 1}, ImageFormat::png, ImageExport::kQuality);
    if (!png)
        return QStringLiteral("Could not encode \u201C%1\u201D").arg(path);
    QString why;
    if (!FileUtil::writeAtomically(path, *png, &why))
        return QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, why);
    return {};
}

} // namespace

QList<Run> standardRuns() {
    // The list mixes easy and hard steps. 600 to 601 moves by one row, and 900 to 1700 jumps 800
    // rows, more than the 780 visible, so those two frames share no content. 1150 goes back and
    // overlaps the frame at 900 again, and the repeated 4220 brings nothing new. Even without the
    // frame at 1700, the others cover rows 0 to 4999 without a hole.
    const QList<int> offsets{0,    120,  333,  600,  601,  900,  1700, 1150, 1500,
                             1840, 2300, 2700, 3110, 3520, 3930, 4220, 4220};
    const int compared = pageWidth - scrollbarMargin;
    return {
        Run{QStringLiteral("vertical"), false, 689, 0, compared, offsets},
        Run{QStringLiteral("horizontal"), true, 3, scrollbarMargin, pageWidth, offsets},
    };
}

QImage makeContent() {
    QImage page = bitmap(pageWidth, contentHeight);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(DS::systemFont(15));
    int y = 10;
    // y grows by 120, 100 or 24 per item, so the loop ends once it reaches 4970. An item started
    // just before that may reach past the page, where the painter clips it.
    for (int i = 1; y < contentHeight - 30; ++i) {
        if (i % 17 == 0) {
            y += 120; // a gap
        } else if (i % 23 == 0) {
            p.fillRect(QRect(30, y, 300, 90), QColor::fromHsvF(float(i % 10) / 10, 0.5f, 0.9f));
            y += 100;
        } else {
            // The running number makes the text lines differ from one another; the varying indent,
            // colour and length add to that, so that a wrong alignment shows up as differing rows.
            const QString text = QStringLiteral("Line %1: the quick brown fox %2 jumps over %3 dog")
                                     .arg(i)
                                     .arg((i * 7919) % 1000)
                                     .arg(QStringLiteral("lazy ").repeated(i % 5));
            p.setPen(QColor::fromHsvF(float(i % 7) / 7, 0.7f, 0.5f));
            p.drawText(QRectF((i % 3) * 9 + 20, y, pageWidth, 40), Qt::AlignLeft | Qt::AlignTop,
                       text);
            y += 24;
        }
    }
    // The painter has to release the image before the return, since locals are destroyed only
    // after the return value has been made.
    p.end();
    return page;
}

QImage expectedPage(const QImage& content) {
    const int height = titleRows + content.height() + bottomRows;
    QImage page = bitmap(pageWidth, height);
    QPainter p(&page);
    // Source mode replaces the transparent pixels outright instead of blending with them, in the
    // same way as frame() does, so equal areas come out with equal pixels.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, pageWidth, titleRows), titleColor());
    p.fillRect(QRect(0, height - bottomRows, pageWidth, bottomRows), bottomColor());
    p.drawImage(QPoint(0, titleRows), content);
    p.end();
    return page;
}

QImage frame(const QImage& content, int offset, const Run& run) {
    // The drawing below uses the full page width; on a narrower frame the painter clips it, and a
    // thumb beyond the right edge vanishes.
    QImage f = bitmap(std::clamp(run.frameWidth, 1, pageWidth), frameHeight);
    QPainter p(&f);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, pageWidth, titleRows), titleColor());
    p.fillRect(QRect(0, frameHeight - bottomRows, pageWidth, bottomRows), bottomColor());
    p.drawImage(QPoint(0, titleRows), content, QRect(0, offset, pageWidth, visibleRows));
    // The thumb runs from just under the title bar (offset 0) to just above the bottom bar
    // (the last offset); its bottom edge, counted from the frame's bottom, in whole rows.
    const int bottomUp = 709 - (offset * 659) / lastOffset;
    // Painted last, so that it lies over the content. At offset 0 its top is 900 - 709 - 121 = 70,
    // right under the title bar; at 4220 it is 900 - 50 - 121 = 729, and it ends at 850, where the
    // bottom bar starts. Integer division keeps it in place for tiny scrolls: offsets 600 and 601
    // both give 616 for bottomUp.
    p.fillRect(QRect(run.thumbX, frameHeight - bottomUp - thumbHeight, thumbWidth, thumbHeight),
               QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    p.end();
    return run.horizontal ? ScrollStitcher::rotate(f, false) : f;
}

qint64 mismatchedRows(const QImage& stitched, const QImage& expected, int firstColumn,
                      int endColumn) {
    const qint64 taller = std::max(stitched.height(), expected.height());
    const qint64 shared = std::min(stitched.height(), expected.height());
    if (stitched.width() != expected.width())
        return taller;
    const ScrollStitcher::Columns columns{firstColumn, endColumn};
    const auto a = ScrollStitcher::rowHashes(ScrollStitcher::pixels(stitched), columns);
    const auto b = ScrollStitcher::rowHashes(ScrollStitcher::pixels(expected), columns);
    // The loop below indexes both lists by row, so a list that does not hold one hash per row
    // counts as a complete mismatch.
    if (qint64(a.size()) != stitched.height() || qint64(b.size()) != expected.height())
        return taller;
    // Rows without a counterpart are counted up front: heights of 5110 and 5120 start the count at
    // 10.
    qint64 count = taller - shared;
    for (qint64 r = 0; r < shared; ++r)
        count += a[size_t(r)] != b[size_t(r)];
    return count;
}

int check(const QString& folder, const QList<Run>& runs) {
    const QImage content = makeContent();
    const QImage expected = expectedPage(content);
    bool passed = true;
    for (const Run& run : runs) {
        // A run without offsets has no first frame to start a stitcher with; it is skipped and
        // does not affect the status.
        if (run.offsets.isEmpty())
            continue;
        // The first frame starts the stitcher, so 17 offsets give 16 step words.
        auto stitcher = ScrollStitcher::create(frame(content, run.offsets.first(), run),
                                               run.horizontal, scrollbarMargin, maxLength);
        if (!stitcher) {
            printLine(QStringLiteral("init failed"));
            return 1;
        }
        QStringList steps;
        for (qsizetype k = 1; k < run.offsets.size(); ++k)
            steps << stepWord(stitcher->add(frame(content, run.offsets[k], run)));
        const QImage image = stitcher->makeImage();
        if (image.isNull()) {
            printLine(QStringLiteral("no image"));
            return 1;
        }
        // The image is saved as the stitcher made it, before the turn back, so the horizontal file
        // lies on its side. A write error is kept until the run's two lines are out, and later
        // runs still go ahead.
        const QString writeError = writePng(
            image, QDir(folder).filePath(QStringLiteral("stitched-%1.png").arg(run.label)));
        const QImage upright = run.horizontal ? ScrollStitcher::rotate(image, true) : image;
        const qint64 mismatched = mismatchedRows(upright, expected, run.firstColumn, run.endColumn);
        printLine(run.label + QStringLiteral(": steps ") + steps.join(QLatin1Char(' ')));
        printLine(QStringLiteral("%1: stitched %2x%3, expected %4x%5, mismatched rows %6")
                      .arg(run.label)
                      .arg(upright.width())
                      .arg(upright.height())
                      .arg(expected.width())
                      .arg(expected.height())
                      .arg(mismatched));
        if (!writeError.isEmpty())
            printLine(QStringLiteral("error: ") + writeError);
        passed &= mismatched == 0 && writeError.isEmpty();
    }
    return passed ? 0 : 1;
}

// Gives nothing when the arguments yield no folder, so the caller can tell "not this mode" from an
// exit status.
std::optional<int> runIfRequested(const QStringList& args) {
    // A folder that cannot be made shows as the write errors of both runs.
    const auto folder = CommandLineMode::folderMode(args, QStringLiteral("--stitch-test"));
    if (!folder)
        return std::nullopt;
    return check(*folder, standardRuns());
}

} // namespace StitchSelfTest
