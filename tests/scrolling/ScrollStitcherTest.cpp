#include "util/ScrollStitcher.h"
#include "support/TestPaths.h"

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using AddResult = ScrollStitcher::AddResult;
using Hashes = std::vector<quint64>;

// The pixel word of column x of page row r: every row unique, every column different.
quint32 pageWord(int r, int x) {
    const quint32 v = quint32(r) * 2654435761u ^ quint32(x) * 40503u;
    return 0xff000000u | (v & 0x00ffffffu);
}

// A scrolled view: `header` fixed rows on top, `visible` rows of an endless page scrolled
// to some offset, `footer` fixed rows below. `footerShade` changes the footer's look.
struct View {
    int width = 64;
    int header = 0;
    int visible = 60;
    int footer = 0;

    int height() const { return header + visible + footer; }

    QImage frame(int offset, quint32 footerShade = 0x00304050) const {
        QImage f(width, height(), ScrollStitcher::kFormat);
        for (int y = 0; y < height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(f.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (y < header)
                    line[x] = 0xff102030u + quint32(y);
                else if (y < header + visible)
                    line[x] = pageWord(offset + y - header, x);
                else
                    line[x] = 0xff000000u | (footerShade + quint32(y - header - visible));
            }
        }
        return f;
    }
};

QByteArray bytesOf(const QImage& image) {
    const QImage px = ScrollStitcher::pixels(image);
    return QByteArray(reinterpret_cast<const char*>(px.constBits()), px.sizeInBytes());
}

bool rowsEqual(const QImage& a, int rowA, const QImage& b, int rowB) {
    return a.width() == b.width() &&
           std::memcmp(a.constScanLine(rowA), b.constScanLine(rowB), size_t(4 * a.width())) == 0;
}

// Unique hash values for synthetic row-hash lists.
quint64 unique(int k) {
    return 0x1000000ull + quint64(k);
}

} // namespace

TEST(ScrollStitcher, SameAndNoOverlapLeaveTheStitcherAsItWas) {
    const View view{64, 10, 60, 8};
    QImage unrelated = view.frame(0);
    for (int y = view.header; y < view.header + view.visible; ++y)
        for (int x = 0; x < view.width; ++x)
            reinterpret_cast<quint32*>(unrelated.scanLine(y))[x] = pageWord(100000 + 7 * y, x);
    const struct {
        const char* name;
        QImage frame;
        AddResult result;
    } cases[] = {
        {"same frame", view.frame(20), AddResult::same()},
        {"other size", view.frame(25).copy(0, 0, 63, view.height()), AddResult::noOverlap()},
        {"null", QImage(), AddResult::noOverlap()},
        {"nothing in common", unrelated, AddResult::noOverlap()},
        {"scrolled back", view.frame(5), AddResult::noOverlap()},
        {"jumped past the view", view.frame(90), AddResult::noOverlap()},
    };
    for (const auto& c : cases) {
        auto s = ScrollStitcher::create(view.frame(0), false, 0, 40000);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->add(view.frame(20)), AddResult::added(20));
        const QByteArray before = bytesOf(s->makeImage());
        const qint64 rows = s->bodyRows();

        EXPECT_EQ(s->add(c.frame), c.result) << c.name;
        EXPECT_EQ(s->bodyRows(), rows) << c.name;
        EXPECT_EQ(s->footerRows(), 8) << c.name;
        EXPECT_EQ(bytesOf(s->makeImage()), before) << c.name;
        // The next frame is still matched with the last accepted one (offset 20).
        EXPECT_EQ(s->add(view.frame(50)), AddResult::added(30)) << c.name;
        EXPECT_EQ(s->bodyRows(), rows + 30) << c.name;
    }
}

TEST(ScrollStitcher, FindsOffsetsOnlyInWindowsOfSeventeenRowsOrMore) {
    for (const int window : {16, 17}) {
        const int header = 4, footer = 3, d = 5;
        Hashes prev, cur;
        for (int r = 0; r < header + window + footer; ++r) {
            const bool fixed = r < header || r >= header + window;
            prev.push_back(fixed ? unique(r) : unique(1000 + r));
            cur.push_back(fixed ? unique(r) : unique(1000 + r + d));
        }
        const auto offset = ScrollStitcher::findOffset(prev, cur, header, footer);
        if (window == 16)
            EXPECT_FALSE(offset);
        else
            EXPECT_EQ(offset, d);
    }
}

TEST(ScrollStitcher, AnOffsetNeedsThreeVotesAndTwelveRowsOfOverlap) {
    // Rows in pairs of one hash (repeated, so they never vote) that all match when moved by
    // d, and `markers` pairs turned into a unique row and a shared filler row: one vote each.
    const auto moved = [](int window, int d, int markers) {
        Hashes cur(static_cast<size_t>(window)), prev(static_cast<size_t>(window));
        for (int t = 0; t < window; ++t)
            cur[size_t(t)] = quint64(t / 2);
        for (int k = 0; k < markers; ++k) {
            cur[size_t(2 * k)] = unique(k);
            cur[size_t(2 * k + 1)] = 888888;
        }
        for (int i = 0; i < window; ++i)
            prev[size_t(i)] = i >= d ? cur[size_t(i - d)] : 999999;
        return std::pair{prev, cur};
    };
    const struct {
        const char* name;
        int window, d, markers;
        std::optional<qint64> offset;
    } cases[] = {
        {"two votes", 40, 4, 2, std::nullopt},
        {"three votes", 40, 4, 3, 4},
        {"eleven rows of overlap", 40, 29, 4, std::nullopt},
        {"twelve rows of overlap", 40, 28, 4, 28},
    };
    for (const auto& c : cases) {
        const auto [prev, cur] = moved(c.window, c.d, c.markers);
        EXPECT_EQ(ScrollStitcher::findOffset(prev, cur, 0, 0), c.offset) << c.name;
    }
}

TEST(ScrollStitcher, OnlyTheFiveBestVotedOffsetsAreScoredSmallerFirstOnEqualVotes) {
    // Every row hash unique. Offset 188 has 7 matching rows of its 12 overlapping ones
    // (score 0.58); decoys at 10, 20, 30… have `decoyVotes` matching rows each out of far
    // more (scores near 0). 188 is found only when it ranks among the first five.
    const struct {
        int decoys, decoyVotes;
        std::optional<qint64> offset;
    } cases[] = {
        {5, 8, std::nullopt}, // sixth by votes
        {5, 6, 188},          // first by votes
        {4, 7, 188},          // fifth of equal votes
        {5, 7, std::nullopt}, // sixth of equal votes: smaller offsets rank first
    };
    for (const auto& c : cases) {
        const int window = 200;
        Hashes prev(window), cur(window);
        for (int t = 0; t < window; ++t) {
            prev[size_t(t)] = unique(t);
            cur[size_t(t)] = unique(5000 + t); // found nowhere in prev
        }
        for (int t = 0; t < 7; ++t)
            cur[size_t(t)] = prev[size_t(t + 188)];
        for (int k = 0; k < c.decoys; ++k)
            for (int v = 0; v < c.decoyVotes; ++v) {
                const int t = 20 + 10 * k + v;
                cur[size_t(t)] = prev[size_t(t + 10 * (k + 1))];
            }
        EXPECT_EQ(ScrollStitcher::findOffset(prev, cur, 0, 0), c.offset)
            << c.decoys << " decoys of " << c.decoyVotes << " votes";
    }
}

TEST(ScrollStitcher, AcceptsAScoreOfFiftyFivePercent) {
    // 20 rows of overlap at offset 3, of which `equal` agree.
    for (const int equal : {11, 10}) {
        const int d = 3, window = 23;
        Hashes prev(window), cur(window);
        for (int t = 0; t < window; ++t) {
            prev[size_t(t)] = unique(t);
            cur[size_t(t)] = unique(5000 + t); // found nowhere in prev
        }
        for (int t = 0; t < equal; ++t)
            cur[size_t(t)] = prev[size_t(t + d)];
        const auto offset = ScrollStitcher::findOffset(prev, cur, 0, 0);
        if (equal == 11)
            EXPECT_EQ(offset, d);
        else
            EXPECT_FALSE(offset);
    }
}

TEST(ScrollStitcher, HeaderOnceAtTheTopAndTheFirstPairsFooterAtTheBottom) {
    const View view{48, 12, 80, 9};
    auto s = ScrollStitcher::create(view.frame(0), false, 0, 40000);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->add(view.frame(30)), AddResult::added(30));
    EXPECT_EQ(s->footerRows(), 9);
    // A later footer looks different: its height stays 9 and its rows end the page.
    const QImage last = view.frame(70, 0x00a0b0c0);
    EXPECT_EQ(s->add(last), AddResult::added(40));
    EXPECT_EQ(s->footerRows(), 9);

    const QImage page = s->makeImage();
    ASSERT_EQ(page.height(), view.header + 70 + view.visible + view.footer);
    const QImage first = view.frame(0);
    for (int y = 0; y < view.header; ++y)
        EXPECT_TRUE(rowsEqual(page, y, first, y)) << "header row " << y;
    const QImage reference = View{48, 0, 150, 0}.frame(0); // the page itself
    for (int r = 0; r < 150; ++r)
        EXPECT_TRUE(rowsEqual(page, view.header + r, reference, r)) << "page row " << r;
    for (int y = 0; y < view.footer; ++y)
        EXPECT_TRUE(
            rowsEqual(page, page.height() - view.footer + y, last, last.height() - view.footer + y))
            << "footer row " << y;
}

TEST(ScrollStitcher, BeforeAnyAcceptedFrameTheImageIsTheFirstFrame) {
    const View view{32, 5, 40, 5};
    auto s = ScrollStitcher::create(view.frame(3), false, 40, 40000);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->add(view.frame(3)), AddResult::same());
    EXPECT_FALSE(s->footerRows());
    EXPECT_EQ(bytesOf(s->makeImage()), bytesOf(view.frame(3)));
}

TEST(ScrollStitcher, KeepsWhatFitsAtTheLimitAndReadsNoFrameAfterIt) {
    const View view{40, 0, 100, 0};
    const struct {
        const char* name;
        qint64 maxLength, maxBytes;
    } cases[] = {
        {"row limit", 130, ScrollStitcher::kByteBudget},
        {"byte budget", 40000, 130 * 40 * 4 + 100},
    };
    for (const auto& c : cases) {
        auto s = ScrollStitcher::create(view.frame(0), false, 0, c.maxLength, c.maxBytes);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rowLimit(), 130) << c.name;
        EXPECT_EQ(s->add(view.frame(20)), AddResult::added(20)) << c.name;
        EXPECT_EQ(s->add(view.frame(50)), AddResult::full()) << c.name; // 10 of 30 rows fit
        EXPECT_EQ(s->bodyRows(), 130) << c.name;
        const QImage page = s->makeImage();
        const QImage reference = view.frame(0).copy(); // rows 0…99 of the page
        const QImage tail = view.frame(30);            // rows 30…129
        EXPECT_TRUE(rowsEqual(page, 129, tail, 99)) << c.name;
        EXPECT_TRUE(rowsEqual(page, 0, reference, 0)) << c.name;
        // Later frames, readable or not, are not looked at.
        EXPECT_EQ(s->add(view.frame(60)), AddResult::full()) << c.name;
        EXPECT_EQ(s->add(QImage()), AddResult::full()) << c.name;
        EXPECT_EQ(s->add(QImage(3, 3, QImage::Format_RGB32)), AddResult::full()) << c.name;
        EXPECT_EQ(s->bodyRows(), 130) << c.name;
    }
}

TEST(ScrollStitcher, PreviewSizeFollowsTheLongerSide) {
    const struct {
        qint64 width, rows;
        int maxSide;
        QSize size;
    } cases[] = {
        {2000, 40000, 360, {18, 360}},
        {300, 200, 360, {300, 200}}, // never enlarged
        {1000, 1, 100, {100, 1}},
        {5, 100000, 50, {1, 50}}, // never below one pixel
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollStitcher::previewSize(c.width, c.rows, c.maxSide), c.size)
            << c.width << "x" << c.rows;
}

TEST(ScrollStitcher, PreviewSamplesTheBodyWithoutItsFooter) {
    const View view{40, 0, 100, 10};
    auto s = ScrollStitcher::create(view.frame(0), false, 0, 40000);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->add(view.frame(50)), AddResult::added(50));
    ASSERT_EQ(s->add(view.frame(100)), AddResult::added(50));
    ASSERT_EQ(s->bodyRows(), 200);
    const QImage preview = s->makePreview(50);
    ASSERT_EQ(preview.size(), QSize(10, 50));
    const QImage page = View{40, 0, 200, 0}.frame(0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(preview.pixel(x, y), page.pixel(4 * x, 4 * y)) << x << "," << y;
}

TEST(ScrollStitcher, HashColumnsLeaveTheScrollbarOut) {
    const struct {
        int width;
        bool horizontal;
        int margin;
        int begin, end;
    } cases[] = {
        {6, false, 40, 0, 5},   {1, false, 40, 0, 1},     {6, true, 40, 1, 6},
        {1, true, 40, 0, 1},    {700, false, 40, 0, 660}, {700, true, 40, 40, 700},
        {90, false, 40, 0, 75}, {700, false, -5, 0, 700},
    };
    for (const auto& c : cases) {
        const auto columns = ScrollStitcher::hashColumns(c.width, c.horizontal, c.margin);
        EXPECT_EQ(columns.begin, c.begin) << c.width << (c.horizontal ? " horizontal" : "");
        EXPECT_EQ(columns.end, c.end) << c.width << (c.horizontal ? " horizontal" : "");
    }
}

TEST(ScrollStitcher, RowHashIsFnv1aOverPixelWords) {
    QImage image(2, 1, ScrollStitcher::kFormat);
    auto* line = reinterpret_cast<quint32*>(image.scanLine(0));
    line[0] = 0x80402010u; // A, R, G, B
    line[1] = 0xff00ff00u;
    quint64 expected = 0xcbf29ce484222325ull;
    for (const quint32 word : {0x80402010u, 0xff00ff00u})
        expected = (expected ^ word) * 0x100000001b3ull;
    EXPECT_EQ(ScrollStitcher::rowHashes(image, {0, 2}), Hashes{expected});
    EXPECT_EQ(image.constBits()[0], 0x10); // blue is the first byte in memory
}

TEST(ScrollStitcher, AColumnRightOfTheHashedOnesIsNotCompared) {
    // Width 6 hashes columns 0 to 4: a frame that differs in column 5 only is the same.
    const View view{6, 0, 40, 0};
    auto s = ScrollStitcher::create(view.frame(0), false, 40, 40000);
    ASSERT_TRUE(s);
    QImage moved = view.frame(0);
    for (int y = 0; y < moved.height(); ++y)
        reinterpret_cast<quint32*>(moved.scanLine(y))[5] = 0xff777777u;
    EXPECT_EQ(s->add(moved), AddResult::same());
}

TEST(ScrollStitcher, PixelsArePremultipliedSrgb) {
    QImage white(1, 1, QImage::Format_ARGB32);
    white.setPixel(0, 0, qRgba(255, 255, 255, 128));
    const QImage px = ScrollStitcher::pixels(white);
    ASSERT_EQ(px.format(), ScrollStitcher::kFormat);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(px.constBits()[c], 128, 1) << c;
    EXPECT_EQ(px.constBits()[3], 128);

    // An orange stored in Display P3 reads as its sRGB colour, not as its stored bytes.
    QImage orange(4, 4, QImage::Format_RGB32);
    orange.fill(QColor(220, 150, 80));
    orange.setColorSpace(QColorSpace::DisplayP3);
    const QColor inSrgb = QColorSpace(QColorSpace::DisplayP3)
                              .transformationToColorSpace(QColorSpace::SRgb)
                              .map(QColor(220, 150, 80));
    const QImage read = ScrollStitcher::pixels(orange);
    const uchar* b = read.constBits();
    EXPECT_NEAR(b[2], inSrgb.red(), 1);
    EXPECT_NEAR(b[1], inSrgb.green(), 1);
    EXPECT_NEAR(b[0], inSrgb.blue(), 1);
    EXPECT_GT(std::abs(b[2] - 220) + std::abs(b[1] - 150) + std::abs(b[0] - 80), 10);

    // Rows come packed even from an image over padded memory.
    std::vector<uchar> padded(3 * 20, 0x7f);
    const QImage view(padded.data(), 3, 3, 20, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ScrollStitcher::pixels(view).bytesPerLine(), 12);
    EXPECT_TRUE(ScrollStitcher::pixels(QImage()).isNull());
}

TEST(ScrollStitcher, QuarterTurnsMoveWholePixels) {
    QImage image(3, 2, ScrollStitcher::kFormat);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgba(10 * x, 100 + y, 7, 255));
    const QImage cw = ScrollStitcher::rotate(image, true);
    ASSERT_EQ(cw.size(), QSize(2, 3));
    // The top edge goes to the right, the bottom edge to the left.
    EXPECT_EQ(cw.pixel(1, 0), image.pixel(0, 0));
    EXPECT_EQ(cw.pixel(1, 2), image.pixel(2, 0));
    EXPECT_EQ(cw.pixel(0, 0), image.pixel(0, 1));
    const QImage ccw = ScrollStitcher::rotate(image, false);
    EXPECT_EQ(ccw.pixel(0, 2), image.pixel(0, 0));
    EXPECT_EQ(ccw.pixel(0, 0), image.pixel(2, 0));
    EXPECT_EQ(bytesOf(ScrollStitcher::rotate(cw, false)), bytesOf(image));
    EXPECT_EQ(bytesOf(ScrollStitcher::rotate(ccw, true)), bytesOf(image));
}

TEST(ScrollStitcher, HorizontalPagesGrowToTheRight) {
    // Frames of a view scrolling sideways: the upright view turned counter-clockwise.
    const View upright{30, 0, 50, 0};
    const auto sideways = [&](int offset) {
        return ScrollStitcher::rotate(upright.frame(offset), false);
    };
    auto s = ScrollStitcher::create(sideways(0), true, 0, 40000);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 30);
    EXPECT_EQ(s->add(sideways(25)), AddResult::added(25));
    const QImage page = s->makeImage();
    EXPECT_EQ(page.size(), QSize(75, 30));
    EXPECT_EQ(bytesOf(page), bytesOf(ScrollStitcher::rotate(View{30, 0, 75, 0}.frame(0), false)));
    EXPECT_EQ(s->makePreview(1000).size(), QSize(75, 30));
}

TEST(ScrollStitcher, AnImageKeptWhileStitchingGoesOnKeepsItsPixels) {
    const View view{40, 4, 60, 6};
    auto s = ScrollStitcher::create(view.frame(0), false, 0, 40000);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->add(view.frame(10)), AddResult::added(10));
    const QImage kept = s->makeImage();
    const QByteArray before = bytesOf(kept.copy());
    EXPECT_EQ(bytesOf(s->makeImage()), before); // a second image of the same state
    ASSERT_EQ(s->add(view.frame(30, 0x00ffee00)), AddResult::added(20));
    EXPECT_EQ(bytesOf(kept), before);
    EXPECT_EQ(s->makeImage().height(), kept.height() + 20);

    // Painting on an image of the page never reaches into the stitcher.
    QImage painted = s->makeImage();
    painted.fill(Qt::red);
    EXPECT_NE(bytesOf(s->makeImage()), bytesOf(painted));
}

TEST(ScrollStitcher, UnreadableFirstFrameMakesNoStitcher) {
    EXPECT_FALSE(ScrollStitcher::create(QImage(), false, 40, 40000));
    EXPECT_FALSE(ScrollStitcher::create(QImage(), true, 40, 40000));
}

// A real terminal (xterm paging through a file in `less`, tests/fixtures/scrolling) scrolled
// by a line, several lines, half a page and a whole page: each frame is matched where it
// scrolled to, and the page is the one made when the fixtures were captured (lines 2 to 86
// once each, in order, the prompt line once at the bottom). Frames as the
// screen grabber hands them (RGB32) stitch to the same bytes as the loaded PNGs.
TEST(ScrollStitcher, StitchesAScrolledTerminalAsCaptured) {
    const QDir folder(TestPaths::sourceDir() + "/fixtures/scrolling");
    const QStringList names = folder.entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 10);
    const QImage expected = ScrollStitcher::pixels(QImage(folder.filePath("page.png")));
    ASSERT_FALSE(expected.isNull());
    const std::vector<AddResult> results = {
        AddResult::added(13),  AddResult::added(169),  AddResult::added(65),
        AddResult::added(169), AddResult::added(169),  AddResult::added(26),
        AddResult::added(169), AddResult::noOverlap(), AddResult::noOverlap()};
    for (const QImage::Format format : {QImage::Format_Invalid, QImage::Format_RGB32}) {
        SCOPED_TRACE(format);
        QList<QImage> frames;
        for (const QString& name : names) {
            const QImage loaded(folder.filePath(name));
            frames.append(format == QImage::Format_Invalid ? loaded
                                                           : loaded.convertToFormat(format));
        }
        auto s = ScrollStitcher::create(frames.first(), false, 40, 40000);
        ASSERT_TRUE(s);
        qint64 scrolled = 0;
        for (qsizetype k = 1; k < frames.size(); ++k) {
            const AddResult result = s->add(frames[k]);
            EXPECT_EQ(result, results[size_t(k - 1)]) << qPrintable(names[k]);
            if (result.kind == AddResult::Kind::added)
                scrolled += result.rows;
        }
        const QImage page = s->makeImage();
        EXPECT_EQ(bytesOf(page), bytesOf(expected));
        EXPECT_EQ(s->footerRows(), 15); // the prompt line of `less` and the window's edge
        EXPECT_EQ(page.height(), frames.first().height() + scrolled);
    }
}

// A page long enough that its memory is taken in over several steps (on a worker, ahead
// of the rows written): every row lands where it belongs, and so does the footer.
TEST(ScrollStitcher, ALongPageKeepsEveryRowAcrossItsMemorySteps) {
    const View view{1024, 6, 600, 8};
    auto s = ScrollStitcher::create(view.frame(0), false, 0, 40000);
    ASSERT_TRUE(s);
    int offset = 0;
    while (offset < 20000) {
        offset += 251;
        ASSERT_EQ(s->add(view.frame(offset)), AddResult::added(251));
    }
    const QImage page = s->makeImage();
    ASSERT_EQ(page.height(), view.header + offset + view.visible + view.footer);
    const QImage last = view.frame(offset);
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(page.constScanLine(y));
        if (y < view.header + offset + view.visible) {
            const int r = y - view.header;
            for (int x = 0; x < view.width; ++x)
                ASSERT_EQ(line[x], y < view.header ? 0xff102030u + quint32(y) : pageWord(r, x))
                    << "row " << y;
        } else {
            ASSERT_TRUE(rowsEqual(page, y, last, y - offset)) << "footer row " << y;
        }
    }
}
