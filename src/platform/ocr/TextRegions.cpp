#include "platform/ocr/TextRegions.h"

#include <algorithm>
#include <numeric>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// An edge this strong (grey levels between neighbours) is ink against its background;
// anti-aliased 9 px text in secondary colours still clears it, photo grain mostly doesn't.
constexpr double kEdgeThreshold = 40.0;
// Straight edges at least this long are rules, frames and fills, never glyphs of text up to
// this size; they are taken out so that text next to them stays a line of its own.
constexpr int kRuleLength = 48;
constexpr int kRuleClearance = 3;
constexpr int kRuleGap = 2;
// A rule with text close on one side has fewer than one colour step per this many pixels.
constexpr int kFlatRun = 10;
// Stippled fills: in a window of kFillWindow pixels, at least kFillShare of them differ from all
// four neighbours, over a patch at least kFillSize pixels wide and tall.
constexpr int kFillWindow = 5;
constexpr double kFillShare = 0.3;
constexpr int kFillSize = 8;
// Lines outside these heights (pixels, edge box) are specks or shapes (icons, photos, codes).
constexpr int kMinLineHeight = 6;
constexpr int kMaxLineHeight = 160;
// Lone square shapes at least this tall are icons.
constexpr int kIconSize = 14;
// Pieces of one line: heights within this ratio, a gap of at most this many line heights.
constexpr double kLineHeightRatio = 2.0;
constexpr double kWordGap = 0.9;
// Lines of one block: heights within this ratio, at most this many line heights apart.
constexpr double kBlockHeightRatio = 1.6;
constexpr double kLineGap = 1.2;

struct Box {
    int left, top, right, bottom; // right and bottom exclusive
    int height() const { return bottom - top; }
    int width() const { return right - left; }
    void unite(const Box& o) {
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
};

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n)
        : parent(n) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int root(int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) { parent[root(a)] = root(b); }
};

// The boxes of each group of `boxes` joined by `together`, tried on pairs sorted by `key`
// whose keys differ by at most `reach(a)`.
template <typename Key, typename Reach, typename Together>
std::vector<std::vector<int>> groups(const std::vector<Box>& boxes, Key key, Reach reach,
                                     Together together) {
    std::vector<int> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return key(boxes[a]) < key(boxes[b]); });
    UnionFind sets(boxes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const Box& a = boxes[order[i]];
        const int limit = key(a) + reach(a);
        for (size_t j = i + 1; j < order.size() && key(boxes[order[j]]) <= limit; ++j)
            if (together(a, boxes[order[j]]))
                sets.join(order[i], order[j]);
    }
    std::vector<std::vector<int>> byRoot(boxes.size());
    for (int i = 0; i < int(boxes.size()); ++i)
        byRoot[sets.root(i)].push_back(i);
    std::vector<std::vector<int>> result;
    for (auto& members : byRoot)
        if (!members.empty())
            result.push_back(std::move(members));
    return result;
}

int overlap(int a0, int a1, int b0, int b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// Pixels that differ from a 4-neighbour by more than kEdgeThreshold: the outlines of ink,
// whatever the colours of ink and background.
cv::Mat edgesOf(const cv::Mat& grey) {
    const int w = grey.cols, h = grey.rows;
    cv::Mat edges(h, w, CV_8UC1, cv::Scalar(0));
    const int threshold = int(kEdgeThreshold);
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* up = grey.ptr<uchar>(std::max(0, y - 1));
        const uchar* down = grey.ptr<uchar>(std::min(h - 1, y + 1));
        uchar* out = edges.ptr<uchar>(y);
        for (int x = 1; x + 1 < w; ++x) {
            const int c = row[x];
            const int d = std::max(std::max(std::abs(c - row[x - 1]), std::abs(c - row[x + 1])),
                                   std::max(std::abs(c - up[x]), std::abs(c - down[x])));
            out[x] = d > threshold ? 255 : 0;
        }
    }
    return edges;
}

// Clears the straight runs of at least kRuleLength edge pixels, across and down, that are
// thin: with little edge kRuleClearance pixels to both sides. Those are rules, frames and the
// borders of fills. A window's frame or a table's rule often has text close on one side; a run
// that is thin on one side only, or longer than any line of text, is a rule when it is also
// flat: one colour along its length. The rows of a word are long runs of edge too (anti-aliased
// letters a pixel apart touch in the edge map) and clear above or below them, but they cross
// ink and background letter by letter. Runs may have gaps of up to kRuleGap pixels, because
// where two rules of a grid cross the crossing pixel has the rule's colour on both sides and is
// no edge; such a run must be thin on both sides, since the rows of a word, bridged over the
// gaps between its letters, are long too.
void removeRules(cv::Mat& edges, const cv::Mat& grey) {
    const int w = edges.cols, h = edges.rows;
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && edges.at<uchar>(y, x) != 0;
    };
    const auto sparse = [](int count, int length) { return count * 10 < length * 3; };
    const int threshold = int(kEdgeThreshold);
    // Steps of more than the edge threshold between neighbours along the run: few on a rule.
    const auto flat = [&](int x0, int y0, int dx, int dy, int length) {
        int steps = 0;
        for (int i = 0; i + 1 < length; ++i)
            steps +=
                std::abs(int(grey.at<uchar>(y0 + i * dy, x0 + i * dx)) -
                         int(grey.at<uchar>(y0 + (i + 1) * dy, x0 + (i + 1) * dx))) > threshold;
        return steps * kFlatRun < length;
    };
    const auto thin = [&](int before, int after, int length, bool bridged) {
        if (sparse(before, length) && sparse(after, length))
            return 1; // a rule whatever its colour
        if (bridged)
            return 0;
        return length > kMaxLineHeight || sparse(before, length) || sparse(after, length)
                   ? -1 // a rule when it is flat
                   : 0;
    };
    const auto thinAcross = [&](int x0, int y, int length, bool bridged) {
        int above = 0, below = 0;
        for (int x = x0; x < x0 + length; ++x) {
            above += at(x, y - kRuleClearance);
            below += at(x, y + kRuleClearance);
        }
        const int verdict = thin(above, below, length, bridged);
        return verdict > 0 || (verdict < 0 && flat(x0, y, 1, 0, length));
    };
    const auto thinDown = [&](int x, int y0, int length, bool bridged) {
        int left = 0, right = 0;
        for (int y = y0; y < y0 + length; ++y) {
            left += at(x - kRuleClearance, y);
            right += at(x + kRuleClearance, y);
        }
        const int verdict = thin(left, right, length, bridged);
        return verdict > 0 || (verdict < 0 && flat(x, y0, 0, 1, length));
    };
    // A run: its first and last edge pixel, and whether it bridged a gap.
    struct Run {
        int first = -1, last = -1;
        bool bridged = false;
    };
    std::vector<cv::Rect> rules;
    std::vector<Run> down(static_cast<size_t>(w), Run{});
    const auto closeDown = [&](int x) {
        Run& run = down[size_t(x)];
        const int length = run.last - run.first + 1;
        if (run.first >= 0 && length >= kRuleLength && thinDown(x, run.first, length, run.bridged))
            rules.emplace_back(x, run.first, 1, length);
        run = Run{};
    };
    // Extends `run` by the edge pixel at `at`, or reports that it ended before it.
    const auto extends = [](Run& run, int at) {
        if (run.first < 0)
            return true;
        const int gap = at - run.last - 1;
        if (gap > kRuleGap)
            return false;
        run.bridged = run.bridged || gap > 0;
        return true;
    };
    for (int y = 0; y < h; ++y) {
        const uchar* row = edges.ptr<uchar>(y);
        Run across;
        const auto closeAcross = [&] {
            const int length = across.last - across.first + 1;
            if (across.first >= 0 && length >= kRuleLength &&
                thinAcross(across.first, y, length, across.bridged))
                rules.emplace_back(across.first, y, length, 1);
            across = Run{};
        };
        for (int x = 0; x < w; ++x) {
            if (!row[x])
                continue;
            if (!extends(across, x))
                closeAcross();
            if (across.first < 0)
                across.first = x;
            across.last = x;
            Run& column = down[size_t(x)];
            if (!extends(column, y))
                closeDown(x);
            if (column.first < 0)
                column.first = y;
            column.last = y;
        }
        closeAcross();
    }
    for (int x = 0; x < w; ++x)
        closeDown(x);
    for (const cv::Rect& rule : rules)
        edges(rule).setTo(0);
}

// Clears the edges of stippled and hatched fills (the troughs of scroll bars, dithered
// greys): areas where most pixels differ from all four neighbours, a checkerboard or
// one-pixel diagonal lines. Text has such pixels only here and there (the dot of an i), so
// patches at least kFillSize across in both directions are fills; left in, they join the
// lines beside them into one tall shape.
void removeFills(cv::Mat& edges, const cv::Mat& grey) {
    const int w = grey.cols, h = grey.rows;
    const int threshold = int(kEdgeThreshold);
    cv::Mat lone(h, w, CV_8UC1, cv::Scalar(0));
    for (int y = 1; y + 1 < h; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* up = grey.ptr<uchar>(y - 1);
        const uchar* down = grey.ptr<uchar>(y + 1);
        uchar* out = lone.ptr<uchar>(y);
        for (int x = 1; x + 1 < w; ++x) {
            const int c = row[x];
            out[x] = std::abs(c - row[x - 1]) > threshold && std::abs(c - row[x + 1]) > threshold &&
                             std::abs(c - up[x]) > threshold && std::abs(c - down[x]) > threshold
                         ? 1
                         : 0;
        }
    }
    // Share of such pixels around each pixel.
    cv::Mat share;
    cv::boxFilter(lone, share, CV_32F, cv::Size(kFillWindow, kFillWindow));
    cv::Mat dense = share >= kFillShare;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(dense, labels, stats, centroids, 8, CV_32S);
    cv::Mat fill(h, w, CV_8UC1, cv::Scalar(0));
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_WIDTH) < kFillSize ||
            stats.at<int>(i, cv::CC_STAT_HEIGHT) < kFillSize)
            continue;
        fill.setTo(255, labels == i);
    }
    if (cv::countNonZero(fill) == 0)
        return;
    // The window's reach, so that the fill's own border goes too.
    cv::dilate(fill, fill,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kFillWindow, kFillWindow)));
    edges.setTo(0, fill);
}

// Fills gaps of up to `gap` pixels between edge pixels of a row, so the letters of a word
// touch (a closing with a horizontal line).
void closeRows(cv::Mat& edges, int gap) {
    for (int y = 0; y < edges.rows; ++y) {
        uchar* row = edges.ptr<uchar>(y);
        int last = -1;
        for (int x = 0; x < edges.cols; ++x) {
            if (!row[x])
                continue;
            if (last >= 0 && x - last - 1 <= gap)
                std::fill(row + last + 1, row + x, uchar(255));
            last = x;
        }
    }
}

// Ink edges of the image without its long straight edges, as pieces of about a word each.
std::vector<Box> pieces(const cv::Mat& grey) {
    cv::Mat edges = edgesOf(grey);
    removeFills(edges, grey);
    removeRules(edges, grey);
    closeRows(edges, 4);

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(edges, labels, stats, centroids, 8, CV_32S);
    std::vector<Box> result;
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (h > kMaxLineHeight || (w < 4 && h < 4))
            continue;
        result.push_back({x, y, x + w, y + h});
    }
    return result;
}

QRect rectOf(const Box& b) {
    return QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1));
}

// Regions whose rectangles overlap or touch made one; a merged region keeps the line height
// of its part with the most lines. Sets `changed` when any were merged.
QList<TextRegion> mergeTouching(const QList<TextRegion>& regions, bool& changed) {
    UnionFind sets(size_t(regions.size()));
    for (qsizetype i = 0; i < regions.size(); ++i)
        for (qsizetype j = i + 1; j < regions.size(); ++j)
            if (regions[i].rect.adjusted(-1, -1, 1, 1).intersects(regions[j].rect))
                sets.join(int(i), int(j));
    QList<TextRegion> merged;
    std::vector<int> slot(size_t(regions.size()), -1);
    for (qsizetype i = 0; i < regions.size(); ++i) {
        int& at = slot[size_t(sets.root(int(i)))];
        if (at < 0) {
            at = int(merged.size());
            merged.append(regions[i]);
            continue;
        }
        TextRegion& into = merged[at];
        const TextRegion& from = regions[i];
        if (from.lineCount > into.lineCount)
            into.lineHeight = from.lineHeight;
        into.rect |= from.rect;
        into.lineCount += from.lineCount;
        into.inkLength += from.inkLength;
        into.blockCount += from.blockCount;
        changed = true;
    }
    return merged;
}

// From the ink boxes of the blocks: blocks whose ink overlaps or touches are made one, and each
// grows to hold every word it cuts (pieces of up to twice its line height), until neither
// changes anything. Then each gets a margin of a third of a line, so that the engine sees
// clear background all round, but never more than halfway to another block's ink: no pixel
// of text is read twice and no crop ends inside a word.
QList<TextRegion> wholeAndApart(QList<TextRegion> regions, const std::vector<Box>& parts,
                                const QRect& bounds) {
    // Enough rounds for any real layout; each round only grows rectangles.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        bool changed = false;
        regions = mergeTouching(regions, changed);
        for (TextRegion& region : regions)
            for (const Box& part : parts) {
                const QRect word = rectOf(part);
                if (part.height() <= 2 * region.lineHeight && region.rect.intersects(word) &&
                    !region.rect.contains(word)) {
                    region.rect |= word;
                    changed = true;
                }
            }
        if (!changed)
            break;
    }
    QList<TextRegion> framed = regions;
    for (qsizetype i = 0; i < regions.size(); ++i) {
        const QRect& ink = regions[i].rect;
        const int margin = std::max(3, regions[i].lineHeight / 3);
        QRect rect = ink.adjusted(-margin, -margin, margin, margin);
        for (qsizetype j = 0; j < regions.size(); ++j) {
            const QRect& other = regions[j].rect;
            if (j == i || !rect.intersects(other.adjusted(-margin, -margin, margin, margin)))
                continue;
            // The two inks are apart on at least one axis; the margin stops halfway on the
            // axis with the wider gap.
            const int gapAcross = std::max(other.left() - ink.right(), ink.left() - other.right());
            const int gapDown = std::max(other.top() - ink.bottom(), ink.top() - other.bottom());
            if (gapAcross >= gapDown) {
                if (other.left() > ink.right())
                    rect.setRight(std::min(rect.right(), (ink.right() + other.left()) / 2));
                else
                    rect.setLeft(std::max(rect.left(), (other.right() + ink.left()) / 2 + 1));
            } else {
                if (other.top() > ink.bottom())
                    rect.setBottom(std::min(rect.bottom(), (ink.bottom() + other.top()) / 2));
                else
                    rect.setTop(std::max(rect.top(), (other.bottom() + ink.top()) / 2 + 1));
            }
        }
        framed[i].rect = rect.intersected(bounds);
    }
    return framed;
}

} // namespace

namespace TextRegions {

QList<TextRegion> find(const QImage& source) {
    if (source.isNull() || source.format() != QImage::Format_Grayscale8)
        return {};
    const cv::Mat grey(source.height(), source.width(), CV_8UC1,
                       const_cast<uchar*>(source.constBits()), size_t(source.bytesPerLine()));
    const std::vector<Box> parts = pieces(grey);

    // Pieces side by side at one height are a line.
    std::vector<Box> lines;
    for (const auto& members : groups(
             parts, [](const Box&b) { return b.left; },
             [](const Box&b) { return b.width() + int(2 * kWordGap * b.height()) + 1; },
             [](const Box&a, const Box&b) {
                 const int hi = std::max(a.height(), b.height());
                 const int lo = std::min(a.height(), b.height());
                 if (hi > kLineHeightRatio * lo)
                     return false;
                 if (overlap(a.top, a.bottom, b.top, b.bottom) < lo / 2)
                     return false;
                 const int gap = -overlap(a.left, a.right, b.left, b.right);
                 return gap <= kWordGap * hi;
             })) {
        Box line = parts[members.front()];
        for (int m : members)
            line.unite(parts[m]);
        // A lone square shape is an icon (a window's menu button), not a word; stacked on
        // the lines below it, it would make their block reach up over a title beside it.
        const bool icon = members.size() == 1 && line.height() >= kIconSize &&
                          line.width() * 4 <= line.height() * 5 &&
                          line.height() * 4 <= line.width() * 5;
        if (!icon && line.height() >= kMinLineHeight && line.height() <= kMaxLineHeight &&
            line.width() >= line.height() / 2)
            lines.push_back(line);
    }

    // Lines of one size stacked closely, overlapping sideways, are a block.
    QList<TextRegion> regions;
    for (const auto& members : groups(
             lines, [](const Box&b) { return b.top; },
             [](const Box&b) { return int((1 + kLineGap * kBlockHeightRatio) * b.height()) + 1; },
             [](const Box&a, const Box&b) {
                 const int hi = std::max(a.height(), b.height());
                 const int lo = std::min(a.height(), b.height());
                 if (hi > kBlockHeightRatio * lo)
                     return false;
                 if (overlap(a.left, a.right, b.left, b.right) <= 0)
                     return false;
                 const int gap = -overlap(a.top, a.bottom, b.top, b.bottom);
                 return gap <= kLineGap * hi;
             })) {
        Box block = lines[members.front()];
        std::vector<int> heights;
        int inkLength = 0;
        for (int m : members) {
            block.unite(lines[m]);
            heights.push_back(lines[m].height());
            inkLength += lines[m].width();
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const int lineHeight = heights[heights.size() / 2];
        regions.append({rectOf(block), lineHeight, int(members.size()), inkLength, 1});
    }
    regions = wholeAndApart(std::move(regions), parts, source.rect());
    std::sort(regions.begin(), regions.end(), [](const TextRegion& a, const TextRegion& b) {
        return std::pair(a.rect.top(), a.rect.left()) < std::pair(b.rect.top(), b.rect.left());
    });
    return regions;
}

} // namespace TextRegions
