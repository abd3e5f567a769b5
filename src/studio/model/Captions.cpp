#include "studio/model/Captions.h"

#include "studio/model/EditTimeline.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <optional>

namespace Captions {
namespace {

constexpr double maxPause = 0.7; // a longer pause between words closes a cue
constexpr qsizetype maxCharacters = 42;
constexpr qsizetype maxWords = 8;
constexpr double minimumLength = 0.6;  // seconds a cue lasts at least
constexpr double readingTime = 0.3;    // added after a cue when the next one leaves room
constexpr double shortestShown = 0.05; // output cues this short or shorter are left out

bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == ' ' || c == '\t'; });
}

// Characters as the user perceives them: grapheme clusters, not UTF-16 units.
qsizetype perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool endsSentence(const QString& text) {
    return text.endsWith('.') || text.endsWith('?') || text.endsWith('!');
}

CaptionCue cueOf(const QList<Word>& group) {
    CaptionCue cue;
    cue.start = group.first().start;
    cue.end = std::max(group.last().end, cue.start + minimumLength);
    QStringList texts;
    for (const Word& word : group)
        texts.append(word.text);
    cue.text = texts.join(' ');
    return cue;
}

// The cue's source range on the output time line: from the first played part to the last,
// so a cue across a cut closes up over it.
std::optional<std::pair<double, double>> outputRange(const CaptionCue& cue,
                                                     const EditTimeline& timeline) {
    std::optional<std::pair<double, double>> range;
    for (const EditTimeline::Piece& p : timeline.pieces()) {
        const double lo = std::max(cue.start, p.sourceStart);
        const double hi = std::min(cue.end, p.sourceEnd);
        if (!(hi > lo))
            continue;
        const double from = p.outputStart + (lo - p.sourceStart) / p.rate;
        const double to = p.outputStart + (hi - p.sourceStart) / p.rate;
        if (!range)
            range = std::pair{from, to};
        else
            range->second = to;
    }
    return range;
}

// The cue's lines as a block can hold them: no "\r", and no empty or blank line, since an
// empty line ends a SubRip block.
QString blockText(const QString& text) {
    QString plain = text;
    plain.remove('\r');
    QStringList lines;
    for (const QString& line : plain.split('\n'))
        if (!isBlank(line))
            lines.append(line);
    return lines.join('\n');
}

} // namespace

QList<CaptionCue> cues(const QList<Word>& words) {
    QList<CaptionCue> result;
    QList<Word> group;
    QString line; // the group's texts joined with single spaces
    const auto close = [&] {
        if (group.isEmpty())
            return;
        result.append(cueOf(group));
        group.clear();
        line.clear();
    };
    for (const Word& word : words) {
        if (isBlank(word.text))
            continue;
        if (!group.isEmpty()) {
            const Word& last = group.last();
            if (endsSentence(last.text) || word.start - last.end > maxPause ||
                perceivedLength(line + ' ' + word.text) > maxCharacters || group.size() >= maxWords)
                close();
        }
        line = group.isEmpty() ? word.text : line + ' ' + word.text;
        group.append(word);
    }
    close();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const double extended = result[i].end + readingTime;
        result[i].end = i + 1 < result.size() ? std::min(extended, result[i + 1].start) : extended;
    }
    return result;
}

QString srt(const QList<CaptionCue>& cues, const EditTimeline& timeline) {
    QList<CaptionCue> sorted = cues;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
    QStringList blocks;
    for (const CaptionCue& cue : sorted) {
        const auto range = outputRange(cue, timeline);
        if (!range || !(range->second - range->first > shortestShown))
            continue;
        blocks.append(QString::number(blocks.size() + 1) + '\n' + stamp(range->first) +
                      QStringLiteral(" --> ") + stamp(range->second) + '\n' + blockText(cue.text) +
                      '\n');
    }
    return blocks.join('\n');
}

QString stamp(double seconds) {
    const double clamped = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const qint64 ms = std::llround(clamped * 1000); // halves away from zero
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60,
                             ms / 1000 % 60, ms % 1000);
}

} // namespace Captions
