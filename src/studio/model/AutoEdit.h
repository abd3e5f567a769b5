#pragma once

#include "studio/model/CaptionWord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

// Finding what the one-click edits cut or speed up: long pauses between transcript words,
// filler words, and long stretches of typing. Pure functions, safe on any thread. Ranges are
// (start, end) in source seconds, in time order.
namespace AutoEdit {

using Range = std::pair<double, double>;

// The filler words, lower case: "um", "uh", "uhm", "umm", "er", "erm", "ah", "hmm", "mm",
// "mhm".
const QSet<QString>& fillers();

// Whether a transcript word is a filler: its text lower-cased and trimmed of punctuation and
// white space at both ends ("Um," is one; "hmmm" and "uh-huh" are not).
bool isFiller(const QString& word);

// The pauses to cut between `words` (any order; sorted by start, ties keeping their order):
// every silence longer than `minimum` (strictly) from 0, between words and up to `duration`,
// less `keep` seconds at each side; only ranges longer than 0.2 s. Overlapping words never
// leave a gap; no words give no ranges.
std::vector<Range> pauses(const QList<Captions::Word>& words, double duration, double minimum,
                          double keep);

// The typing bursts to speed up: key times (any order) no more than `gap` seconds apart form
// a burst; one lasting at least `minimum` seconds with at least `minimumKeys` keys gives the
// range (first + 0.15, last + 0.1).
std::vector<Range> typingBursts(QList<double> keys, double gap, double minimum, int minimumKeys);

} // namespace AutoEdit
