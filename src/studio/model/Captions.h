#pragma once

#include "studio/model/CaptionCue.h"
#include "studio/model/CaptionWord.h"

#include <QList>
#include <QString>

class EditTimeline;

// Captions made from timed words, and their SubRip subtitles. Pure functions of their
// arguments, safe on any thread.
namespace Captions {

// Groups the words, in the order given, into cues. A word that is only spaces and tabs is
// skipped. A cue closes after a word ending in ".", "?" or "!", before a pause of more than
// 0.7 s, before its line would pass 42 characters (as the user counts them), and at 8 words.
// A cue lasts at least 0.6 s, then gains up to 0.3 s for reading without reaching into the
// next cue. Every cue gets a new id.
QList<CaptionCue> cues(const QList<Word>& words);

// The SubRip text of `cues` on the output time line of `timeline`: sorted by start (stable),
// each mapped through the pieces (closing up across cuts, shortened by speed-ups), cues that
// end up not played or 0.05 s long or shorter left out, the rest numbered from 1. Lines end
// in "\n"; a cue's text keeps its lines, without "\r" and without empty lines, which would
// end its block early. No cues kept gives "".
QString srt(const QList<CaptionCue>& cues, const EditTimeline& timeline);

// A SubRip time stamp "HH:MM:SS,mmm" of `seconds` (negative counts as 0), rounded to the
// nearest millisecond, halves away from zero; hours do not wrap and may take more digits.
QString stamp(double seconds);

} // namespace Captions
