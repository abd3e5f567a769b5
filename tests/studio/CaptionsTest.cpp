/*
 * Checks the path from timed words to subtitle text: words are grouped into cues, times become
 * stamps, and cues are written as SubRip blocks after an edit time line has moved them. The
 * grouping tests compare cues in a compact printed form, while the SubRip tests compare the
 * complete output, including numbering and blank lines. Small helpers build the words, cues and
 * time lines, so the cases hold little beyond times and text.
 */
#include "studio/model/Captions.h"

#include "studio/model/EditTimeline.h"
#include "studio/model/StudioSettings.h"

#include <gtest/gtest.h>

namespace {

using Captions::Word;

// Cues as "[start-end text]" with two decimals, as the Studio self-check prints them.
QString described(const QList<CaptionCue>& cues) {
    // Only the times pass through the format string. The text is appended afterwards, so a percent
    // sign in a caption stays as it is.
    QStringList parts;
    for (const CaptionCue& cue : cues)
        parts.append(QString::asprintf("[%.2f-%.2f ", cue.start, cue.end) + cue.text + "]");
    return parts.join(' ');
}

// Each word fills 90% of its step, leaving a gap of 0.01 s at the default step, far too short to
// count as a pause. This leaves the word count as the reason for a split.
QList<Word> letters(int count, double step = 0.1) {
    QList<Word> words;
    for (int i = 0; i < count; ++i)
        words.append({QString(QChar('a' + i)), i * step, i * step + step * 0.9});
    return words;
}

CaptionCue cue(double start, double end, const QString& text) {
    // Every call makes a fresh id, so two cues built from the same arguments still differ in it.
    return {QUuid::createUuid(), start, end, text};
}

EditTimeline timeline(double trimStart, const QList<ClipEdit>& edits, double duration) {
    StudioSettings s;
    s.setTrimStart(trimStart);
    s.setClipEdits(edits);
    return EditTimeline(s, duration);
}

} // namespace

TEST(Captions, GroupsWordsIntoCues) {
    // With the joining space, 30 + 1 + 11 gives 42 characters and 30 + 1 + 12 gives 43, one on
    // each side of the limit.
    const QString line30 = QString(30, 'x');
    // A cue is stretched to at least 0.6 s, then gains 0.3 s of reading time, and is finally cut
    // at the next cue's start. "One" at 1-1.1 therefore ends at 1.6 + 0.3 = 1.9, while "One."
    // followed by a word at 1.7 ends there. In the ten-letter case the first cue would run to 0.79
    // + 0.3 = 1.09 but stops at 0.80.
    const struct {
        const char* what;
        QList<Word> words;
        QString cues;
    } cases[] = {
        {"sentences",
         {{"Hello", 0.0, 0.3},
          {"there.", 0.35, 0.6},
          {"This", 1.5, 1.7},
          {"is", 1.75, 1.85},
          {"Studio", 1.9, 2.3}},
         "[0.00-0.90 Hello there.] [1.50-2.60 This is Studio]"},
        {"eight words at most", letters(10), "[0.00-0.80 a b c d e f g h] [0.80-1.70 i j]"},
        {"short cue lasts 0.6 s, then gains 0.3 s", {{"One", 1, 1.1}}, "[1.00-1.90 One]"},
        {"next cue cuts the reading time",
         {{"One.", 1, 1.1}, {"Two", 1.7, 1.8}},
         "[1.00-1.70 One.] [1.70-2.60 Two]"},
        {"blank word neither joins nor closes",
         {{"a", 0, 0.1}, {" \t", 0.2, 0.3}, {"b", 0.4, 0.5}},
         "[0.00-0.90 a b]"},
        {"pause of exactly 0.7 s stays", {{"a", 0, 0.5}, {"b", 1.2, 1.3}}, "[0.00-1.60 a b]"},
        {"longer pause closes", {{"a", 0, 0.5}, {"b", 1.25, 1.3}}, "[0.00-0.90 a] [1.25-2.15 b]"},
        {"trailing space hides the full stop",
         {{"a. ", 0, 0.2}, {"b", 0.3, 0.4}},
         "[0.00-0.90 a.  b]"},
        {"42 characters stay together",
         {{line30, 0, 0.1}, {QString(11, 'y'), 0.2, 0.3}},
         QString("[0.00-0.90 %1 %2]").arg(line30, QString(11, 'y'))},
        {"43 characters split",
         {{line30, 0, 0.1}, {QString(12, 'y'), 0.2, 0.3}},
         QString("[0.00-0.20 %1] [0.20-1.10 %2]").arg(line30, QString(12, 'y'))},
        // Characters as the user counts them: one letter with two combining marks is one.
        {"grapheme clusters",
         {{line30, 0, 0.1},
          {QString(11, 'y').replace(0, 1, QString::fromUtf8("e\u0301\u0302")), 0.2, 0.3}},
         QString("[0.00-0.90 %1 %2]")
             .arg(line30, QString::fromUtf8("e\u0301\u0302") + QString(10, 'y'))},
        {"no words", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(Captions::cues(c.words)), c.cues) << c.what;

    // The same words grouped twice must still give cues with different, non-null ids.
    const QList<CaptionCue> first = Captions::cues(letters(3));
    const QList<CaptionCue> second = Captions::cues(letters(3));
    ASSERT_EQ(first.size(), 1);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_FALSE(first[0].id.isNull());
}

TEST(Captions, SelfCheckCaptionGrouping) {
    const QList<Word> words = {{"Hello", 0.0, 0.3},
                               {"there.", 0.35, 0.6},
                               {"This", 1.5, 1.7},
                               {"is", 1.75, 1.85},
                               {"Studio", 1.9, 2.3}};
    EXPECT_EQ("caption grouping: " + described(Captions::cues(words)),
              "caption grouping: [0.00-0.90 Hello there.] [1.50-2.60 This is Studio]");
}

TEST(Captions, Stamps) {
    // Rounding to whole milliseconds comes before the split into units: 59.9996 s is 60000 ms and
    // carries into the minute. 0.0625 s is exactly 62.5 ms and rounds up. Hours may exceed two
    // digits, and negative or NaN times become zero.
    const struct {
        double seconds;
        const char* stamp;
    } cases[] = {
        {0, "00:00:00,000"},
        {0.0625, "00:00:00,063"},
        {3661.0625, "01:01:01,063"},
        {-2, "00:00:00,000"},
        {360000, "100:00:00,000"},
        {59.9996, "00:01:00,000"},
        {std::nan(""), "00:00:00,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Captions::stamp(c.seconds), c.stamp) << c.seconds;
}

TEST(Captions, SubRipOnTheOutputTimeLine) {
    // The Studio self-check's edited project: trimmed, one cut and one speed-up.
    const EditTimeline edited =
        timeline(0.2,
                 {{QUuid::createUuid(), ClipEdit::Kind::cut, 1.8, 2.3, 2},
                  {QUuid::createUuid(), ClipEdit::Kind::speed, 2.6, 3.6, 2}},
                 4);
    // Given out of time order on purpose, as the output is sorted by start. The trim takes 0.2 s,
    // so 0.3 becomes 0.1. The cut takes another 0.5 s, so 2.4 becomes 1.7. The second from 2.6 to
    // 3.6 plays in half a second, so 3.6 becomes 2.4.
    const QList<CaptionCue> cues = {
        cue(2.4, 3.6, "This one comes after the cut, during the speed-up"),
        cue(0.3, 1.6, "Captions are drawn on the finished frame")};
    EXPECT_EQ("srt:\n" + Captions::srt(cues, edited),
              "srt:\n"
              "1\n00:00:00,100 --> 00:00:01,400\nCaptions are drawn on the finished frame\n"
              "\n"
              "2\n00:00:01,700 --> 00:00:02,400\n"
              "This one comes after the cut, during the speed-up\n");

    // The cut removes one second: "across" shrinks from two seconds to one, and "after" starts at
    // 5. "inside" vanishes without using up a number, so "after" is 2.
    const EditTimeline cut35 =
        timeline(0, {{QUuid::createUuid(), ClipEdit::Kind::cut, 3.5, 4.5, 1}}, 10);
    EXPECT_EQ(
        Captions::srt({cue(3, 5, "across"), cue(3.6, 4.4, "inside"), cue(6, 7, "after")}, cut35),
        "1\n00:00:03,000 --> 00:00:04,000\nacross\n\n"
        "2\n00:00:05,000 --> 00:00:06,000\nafter\n");

    const EditTimeline fast =
        timeline(0, {{QUuid::createUuid(), ClipEdit::Kind::speed, 2, 6, 4}}, 10);
    // At 4x the 0.1 s cue would last only 0.025 s, and it is left out altogether.
    EXPECT_EQ(Captions::srt({cue(3, 3.1, "too short at 4x")}, fast), "");
    EXPECT_EQ(Captions::srt({}, fast), "");
    EXPECT_EQ(Captions::srt({cue(1, 2, "x")}, EditTimeline()), "");

    // Equal starts keep their order and take consecutive numbers.
    const EditTimeline plain = timeline(0, {}, 10);
    EXPECT_EQ(Captions::srt({cue(1, 2, "first"), cue(1, 3, "second")}, plain),
              "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
              "2\n00:00:01,000 --> 00:00:03,000\nsecond\n");
}

// An edited caption cannot end its block early: "\r" goes, and empty or blank lines inside
// it fold away.
TEST(Captions, SubRipTextKeepsItsBlockTogether) {
    // With no trim or edits the times pass through unchanged, so the cases differ only in their
    // text.
    const EditTimeline plain = timeline(0, {}, 10);
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"one\r\ntwo", "one\ntwo"},   {"one\n\n\ntwo", "one\ntwo"},
        {"one\n  \ntwo", "one\ntwo"}, {"\nlead and tail\n\n", "lead and tail"},
        {"one\rtwo", "onetwo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Captions::srt({cue(1, 2, QString::fromUtf8(c.text))}, plain),
                  QString("1\n00:00:01,000 --> 00:00:02,000\n%1\n").arg(c.written))
            << c.text;
}
