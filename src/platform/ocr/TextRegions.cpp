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
// Lines outside these heights (pixels, edge box) are specks or shapes (icons, photos, codes).
constexpr int kMinLineHeight = 6;
constexpr int kMaxLineHeight = 160;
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
// thin: with little edge kRuleClearance pixels to either side. Those are rules, frames and
// the borders of fills; a run through a word of bold text has more of the word beside it.
void removeRules(cv::Mat& edges) {
    const int w = edges.cols, h = edges.rows;
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && edges.at<uchar>(y, x) != 0;
    };
    const auto sparse = [](int count, int length) { return count * 10 < length * 3; };
    const auto thinAcross = [&](int x0, int y, int length) {
        int above = 0, below = 0;
        for (int x = x0; x < x0 + length; ++x) {
            above += at(x, y - kRuleClearance);
            below += at(x, y + kRuleClearance);
        }
        return sparse(above, length) && sparse(below, length);
    };
    const auto thinDown = [&](int x, int y0, int length) {
        int left = 0, right = 0;
        for (int y = y0; y < y0 + length; ++y) {
            left += at(x - kRuleClearance, y);
            right += at(x + kRuleClearance, y);
        }
        return sparse(left, length) && sparse(right, length);
    };
    std::vector<cv::Rect> rules;
    std::vector<int> down(size_t(w), 0);
    for (int y = 0; y <= h; ++y) {
        const uchar* row = y < h ? edges.ptr<uchar>(y) : nullptr;
        int across = 0;
        for (int x = 0; x <= w; ++x) {
            const bool on = row && x < w && row[x];
            if (on) {
                ++across;
            } else {
                if (across >= kRuleLength && thinAcross(x - across, y, across))
                    rules.emplace_back(x - across, y, across, 1);
                across = 0;
            }
            if (x < w) {
                if (on) {
                    ++down[x];
                } else {
                    if (down[x] >= kRuleLength && thinDown(x, y - down[x], down[x]))
                        rules.emplace_back(x, y - down[x], 1, down[x]);
                    down[x] = 0;
                }
            }
        }
    }
    for (const cv::Rect& rule : rules)
        edges(rule).setTo(0);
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
    removeRules(edges);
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
        if (line.height() >= kMinLineHeight && line.height() <= kMaxLineHeight &&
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
        for (int m : members) {
            block.unite(lines[m]);
            heights.push_back(lines[m].height());
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const int lineHeight = heights[heights.size() / 2];
        // A margin of a third of a line, so that the engine sees clear background all round.
        const int margin = std::max(3, lineHeight / 3);
        const QRect rect = QRect(QPoint(block.left - margin, block.top - margin),
                                 QPoint(block.right - 1 + margin, block.bottom - 1 + margin))
                               .intersected(source.rect());
        regions.append({rect, lineHeight, int(members.size())});
    }
    std::sort(regions.begin(), regions.end(), [](const TextRegion& a, const TextRegion& b) {
        return std::pair(a.rect.top(), a.rect.left()) < std::pair(b.rect.top(), b.rect.left());
    });
    return regions;
}

} // namespace TextRegions
