#include "studio/model/AutoEdit.h"

#include <algorithm>

namespace AutoEdit {

namespace {

// Ranges this short are not worth a cut.
constexpr double kShortestPause = 0.2;
// A burst's speed-up starts a little after its first key and ends a little after its last,
// so the first letters appear at normal speed and the last one is seen landing.
constexpr double kBurstLeadIn = 0.15;
constexpr double kBurstTail = 0.1;

bool isTrimmed(QChar c) {
    return c.isPunct() || c.isSpace();
}

} // namespace

const QSet<QString>& fillers() {
    static const QSet<QString> words{"um",  "uh", "uhm", "umm", "er",
                                     "erm", "ah", "hmm", "mm",  "mhm"};
    return words;
}

bool isFiller(const QString& word) {
    const QString lower = word.toLower();
    qsizetype from = 0;
    qsizetype to = lower.size();
    while (from < to && isTrimmed(lower[from]))
        ++from;
    while (to > from && isTrimmed(lower[to - 1]))
        --to;
    return fillers().contains(lower.mid(from, to - from));
}

std::vector<Range> pauses(const QList<Captions::Word>& words, double duration, double minimum,
                          double keep) {
    QList<Captions::Word> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<Range> found;
    double last = 0;
    for (const Captions::Word& word : sorted) {
        if (word.start - last > minimum)
            found.emplace_back(last + keep, word.start - keep);
        last = std::max(last, word.end);
    }
    if (!sorted.isEmpty() && duration - last > minimum)
        found.emplace_back(last + keep, duration - keep);
    std::erase_if(found, [](const Range& r) { return !(r.second - r.first > kShortestPause); });
    return found;
}

std::vector<Range> typingBursts(QList<double> keys, double gap, double minimum, int minimumKeys) {
    std::sort(keys.begin(), keys.end());
    std::vector<Range> found;
    qsizetype first = 0;
    const auto close = [&](qsizetype end) { // keys [first, end)
        if (end <= first)
            return;
        const double f = keys[first];
        const double l = keys[end - 1];
        if (l - f >= minimum && end - first >= minimumKeys)
            found.emplace_back(f + kBurstLeadIn, l + kBurstTail);
    };
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (keys[i] - keys[i - 1] > gap) {
            close(i);
            first = i;
        }
    }
    close(keys.size());
    return found;
}

} // namespace AutoEdit
