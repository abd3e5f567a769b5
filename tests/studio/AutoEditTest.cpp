// Finding pauses, filler words and typing bursts, cutting and restoring source ranges, and
// the three one-click edits with what they report.
#include "StudioModelFixture.h"

#include "studio/model/AutoEdit.h"
#include "studio/model/Captions.h"

namespace {

// Checks edit detection at two levels. The plain tests pass words or key times straight to
// AutoEdit and compare the ranges found as text. The fixture tests build a model with make(), run
// a command such as addCut() or removePauses(), and then read the clip edits in its settings and
// the HUD it showed. make() has to come first, since it takes the starting settings, the duration
// and the cursor track; without a duration the recording lasts 10 s.
class AutoEdits : public StudioModelTest {};

using Range = AutoEdit::Range;

// The transcript of the self-check: two pauses, one filler word.
const QList<Captions::Word> kTalk{
    {"So", 0.2, 0.4}, {"um,", 0.5, 0.8}, {"here", 2.6, 2.9}, {"it", 3.0, 3.1}, {"is.", 3.15, 3.5}};

ClipEdit clip(ClipEdit::Kind kind, double start, double end) {
    ClipEdit e;
    e.kind = kind;
    e.start = start;
    e.end = end;
    // Differs from the 4 that speedUpTyping() sets, so the rate check there cannot pass on a value
    // from this helper.
    e.rate = 2;
    return e;
}

// Keeps list order, rounds to one decimal and leaves out the rate: 1.05 reads as 1.1, and a rate
// has to be checked on its own.
QString describe(const QList<ClipEdit>& edits) {
    QStringList texts;
    for (const ClipEdit& e : edits)
        texts << QString::asprintf(
            "%s %.1f-%.1f", e.kind == ClipEdit::Kind::speed ? "speed" : "cut", e.start, e.end);
    return texts.join(", ");
}

QString ranges(const std::vector<Range>& found) {
    QStringList texts;
    for (const auto& [start, end] : found)
        texts << QString::asprintf("%.2f-%.2f", start, end);
    return texts.join(", ");
}

// Each time is a product, not a running sum, so rounding errors do not pile up: 30 keys from 5 at
// 0.18 end at 5 + 0.18 × 29 = 10.22.
QList<double> keysEvery(double from, double step, int count) {
    QList<double> keys;
    for (int k = 0; k < count; ++k)
        keys << from + step * k;
    return keys;
}

} // namespace

TEST(AutoEdit, PausesKeepAMarginAndCountTheSilenceFromZero) {
    struct Case {
        const char* name;
        QList<Captions::Word> words;
        double duration;
        QString expected;
    };
    // The calls below use a minimum of 1.0 s and a margin of 0.25 s. In kTalk "um," ends at 0.8
    // and "here" starts at 2.6, so the gap of 1.8 s becomes 1.05-2.35; the silence from 3.5 to the
    // end at 6 becomes 3.75-5.75. A gap must exceed the minimum, and it is measured from the
    // latest end so far: "a" lasts until 5, so the early end of "b" opens no pause.
    const std::vector<Case> cases{
        {"the self-check words", kTalk, 6, "1.05-2.35, 3.75-5.75"},
        {"no words, however long", {}, 600, ""},
        {"silence before the first word", {{"hi", 3, 3.5}}, 3.6, "0.25-2.75"},
        {"a gap of exactly the minimum", {{"a", 0, 1}, {"b", 2, 3}}, 3, ""},
        {"an overlapping word hides the gap", {{"a", 0, 5}, {"b", 1, 1.2}, {"c", 5.5, 6}}, 6, ""},
        {"words out of order", {{"b", 4, 4.5}, {"a", 0, 0.5}}, 4.5, "0.75-3.75"},
        {"a pause of 1.7 s", {{"a", 0, 1}, {"b", 2.7, 3}}, 3, "1.25-2.45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ranges(AutoEdit::pauses(c.words, c.duration, 1.0, 0.25)), c.expected);
    }
    // A pause that the margins leave at 0.2 s or less is not cut; one of 0.25 s is.
    EXPECT_EQ(ranges(AutoEdit::pauses({{"a", 0, 1}, {"b", 2.1, 3}}, 3, 0.5, 0.5)), "");
    // The gap of 1.25 s loses 0.5 s at both ends and leaves 0.25 s; the one above, 1.1 s, leaves
    // only 0.1 s.
    EXPECT_EQ(ranges(AutoEdit::pauses({{"a", 0, 1}, {"b", 2.25, 3}}, 3, 0.5, 0.5)), "1.50-1.75");
}

TEST(AutoEdit, FillerWordsAreMatchedWithoutCaseOrPunctuation) {
    // The whole word has to match once case, spaces and outer punctuation are set aside:
    // "umbrella" merely starts like a filler, and "…" leaves nothing to match.
    const std::vector<std::pair<QString, bool>> cases{
        {"um,", true},   {"Uh.", true},     {" ER ", true},      {"(hmm)", true}, {"mhm", true},
        {"hmmm", false}, {"uh-huh", false}, {"umbrella", false}, {"", false},     {"…", false},
    };
    for (const auto& [word, filler] : cases)
        EXPECT_EQ(AutoEdit::isFiller(word), filler) << word.toStdString();
    EXPECT_EQ(AutoEdit::fillers().size(), 10);
}

TEST(AutoEdit, TypingBurstsNeedLengthAndKeys) {
    struct Case {
        const char* name;
        QList<double> keys;
        QString expected;
    };
    // The limits are gaps of at most 1.0 s, a length of at least 2.5 s and at least 8 keys. A
    // range starts 0.15 s after the first key and ends 0.10 s after the last, so keys from 5 to
    // 10.22 give 5.15-10.32. In the exact case 12.5 is written out, because 10 + 7 × (2.5 / 7)
    // might round to just under the limit. The split case has 12 keys, but only 6 on either side
    // of the gap.
    const std::vector<Case> cases{
        {"thirty keys, then five", keysEvery(5, 0.18, 30) + keysEvery(20, 0.2, 5), "5.15-10.32"},
        {"the self-check keys",
         keysEvery(5, 0.18, 30) + QList<double>{12.0, 12.5} + keysEvery(20, 0.2, 5), "5.15-10.32"},
        {"exactly 2.5 s with exactly 8 keys", keysEvery(10, 2.5 / 7, 7) + QList<double>{12.5},
         "10.15-12.60"},
        {"seven keys are too few", keysEvery(10, 0.5, 7), ""},
        {"keys 1.0 s apart stay together", keysEvery(0, 1.0, 8), "0.15-7.10"},
        {"a gap over 1 s splits", keysEvery(0, 0.5, 6) + keysEvery(4.01, 0.5, 6), ""},
        {"keys in any order", {3, 0, 2.5, 0.5, 1.5, 1, 2, 3.5}, "0.15-3.60"},
        {"no keys", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ranges(AutoEdit::typingBursts(c.keys, 1.0, 2.5, 8)), c.expected);
    }
}

// The lines the Studio self-check prints.
TEST_F(AutoEdits, TheSelfCheckValuesHold) {
    StudioSettings start;
    start.setClipEdits({clip(ClipEdit::Kind::speed, 2, 6), clip(ClipEdit::Kind::cut, 7, 8)});
    make(start);
    // Splits the speed-up 2-6 into 2-3 and 4-6 around the new cut.
    model->addCut(3, 4);
    // Overlaps the existing cut 7-8, so the two become 7-9.
    model->addCut(7.5, 9);
    // Takes the middle out of the cut 3-4. The restored stretch does not get back the speed-up
    // that the cut replaced.
    model->restore(3.2, 3.5);
    EXPECT_EQ("edits: " + describe(model->settings().clipEdits()),
              "edits: speed 2.0-3.0, cut 3.0-3.2, cut 3.5-4.0, speed 4.0-6.0, cut 7.0-9.0");

    QStringList fillers;
    for (const Captions::Word& word : kTalk)
        if (AutoEdit::isFiller(word.text))
            fillers << word.text;
    EXPECT_EQ("pauses: " + ranges(AutoEdit::pauses(kTalk, 6, 1, 0.25)) +
                  "; fillers: " + fillers.join(","),
              "pauses: 1.05-2.35, 3.75-5.75; fillers: um,");
}

TEST_F(AutoEdits, CutsAreClampedMergedAndSplitSpeedUps) {
    struct Case {
        const char* name;
        QList<ClipEdit> existing;
        double from, to;
        QString expected;
    };
    using enum ClipEdit::Kind;
    // Cuts merge only on a real overlap: 2.5-4 joins 2-3 and 3.5-5 into 2-5, while 2-3 and 3-4
    // stay two. Cutting 2.2-4.8 out of a speed-up 2-5 would leave two pieces of 0.2 s, both under
    // 0.3 s, so neither is kept.
    const std::vector<Case> cases{
        {"0.05 s or less changes nothing", {}, 3, 3.05, ""},
        {"a NaN changes nothing", {}, std::nan(""), 3, ""},
        {"before the start", {}, -2, 1, "cut 0.0-1.0"},
        {"past the end", {}, 9, 14, "cut 9.0-10.0"},
        {"touching cuts stay apart", {clip(cut, 2, 3)}, 3, 4, "cut 2.0-3.0, cut 3.0-4.0"},
        {"overlapping cuts merge", {clip(cut, 2, 3), clip(cut, 3.5, 5)}, 2.5, 4, "cut 2.0-5.0"},
        {"speed-up pieces under 0.3 s go", {clip(speed, 2, 5)}, 2.2, 4.8, "cut 2.2-4.8"},
        {"a cut inside a speed-up",
         {clip(speed, 2, 5)},
         3,
         4,
         "speed 2.0-3.0, cut 3.0-4.0, speed 4.0-5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioSettings start;
        start.setClipEdits(c.existing);
        make(start);
        model->addCut(c.from, c.to);
        EXPECT_EQ(describe(model->settings().clipEdits()),
                  c.expected.isEmpty() ? describe(c.existing) : c.expected);
        // A cut that changes nothing must not schedule a save either.
        if (c.expected.isEmpty())
            EXPECT_FALSE(model->savePending());
    }
}

TEST_F(AutoEdits, IsCutCountsCutEndsAndTrimmedTimes) {
    StudioSettings start;
    start.setClipEdits({clip(ClipEdit::Kind::cut, 3, 4), clip(ClipEdit::Kind::speed, 5, 6)});
    start.setTrimStart(1);
    start.setTrimEnd(9);
    make(start);
    // Both ends of a cut count as cut (3 and 4), but the trim points themselves still play (1 and
    // 9). A speed-up, as at 5.5, is not a cut.
    const std::vector<std::pair<double, bool>> cases{
        {0.5, true}, {1, false},    {2.99, false}, {3, true},  {3.5, true},
        {4, true},   {4.01, false}, {5.5, false},  {9, false}, {9.5, true},
    };
    for (const auto& [t, cut] : cases)
        EXPECT_EQ(model->isCut(t), cut) << t;
    // Without a trim end the limit is the recording's own end at 10 s.
    edit([](StudioSettings& s) { s.setTrimEnd(std::nullopt); });
    EXPECT_FALSE(model->isCut(10));
    EXPECT_TRUE(model->isCut(10.01));
}

TEST_F(AutoEdits, RemovePausesTwiceFindsNothingTheSecondTime) {
    StudioSettings start;
    start.setTranscript(kTalk);
    make(start, 6);
    model->removePauses();
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Removed 2 pauses");
    // The cuts are 1.3 s and 2.0 s long, 3.3 s together.
    EXPECT_EQ(shown->detail, "3.3s shorter. Each is a cut on the Clip lane.");
    EXPECT_EQ(shown->symbol, "scissors");
    EXPECT_EQ(describe(model->settings().clipEdits()), "cut 1.1-2.4, cut 3.8-5.8");

    // The transcript is unchanged and still holds both pauses, so stretches already cut have to be
    // left out.
    model->removePauses();
    shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No long pauses found");
    EXPECT_EQ(shown->detail, "");
    EXPECT_EQ(shown->symbol, "checkmark.circle");
    EXPECT_EQ(model->settings().clipEdits().size(), 2);
}

TEST_F(AutoEdits, WithoutATranscriptPausesComeFromTheVoice) {
    make();
    model->removePauses();
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Nothing to go on");
    EXPECT_EQ(shown->detail, "This recording has no sound to find pauses in");

    // Speech 0–2 s, silence 2–5 s (windows of 0.05 s), speech to the end.
    std::vector<bool> speaking(200, true);
    // Window 40 starts at 40 × 0.05 = 2 s and window 100, the first to speak again, at 5 s.
    std::fill(speaking.begin() + 40, speaking.begin() + 100, false);
    model->setVoice(VoiceActivity(0.05, speaking));
    model->removePauses();
    EXPECT_EQ(hudTitles().last(), "Removed 1 pause");
    ASSERT_EQ(model->settings().clipEdits().size(), 1);
    // The margin is 0.3 s here, against 0.25 s when the pauses come from words.
    EXPECT_NEAR(model->settings().clipEdits().first().start, 2.3, 1e-9);
    EXPECT_NEAR(model->settings().clipEdits().first().end, 4.7, 1e-9);
}

TEST_F(AutoEdits, FillerWordsAreCutWithAMargin) {
    StudioSettings start;
    start.setTranscript(kTalk);
    make(start, 6);
    model->removeFillerWords();
    EXPECT_EQ(hudTitles().last(), "Removed 1 filler word");
    ASSERT_EQ(model->settings().clipEdits().size(), 1);
    // "um," lasts from 0.5 to 0.8 and is cut with 0.05 s more on both sides.
    EXPECT_NEAR(model->settings().clipEdits().first().start, 0.45, 1e-9);
    EXPECT_NEAR(model->settings().clipEdits().first().end, 0.85, 1e-9);

    edit([](StudioSettings& s) { s.setTranscript({{"plain", 1, 2}}); });
    model->removeFillerWords();
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No filler words found");
    EXPECT_EQ(shown->detail, "Speech recognition often leaves them out already");
}

// Without a transcript the recording is transcribed first; only the transcript is stored,
// so the user's captions and the burn-in switch stay as they were.
TEST_F(AutoEdits, FillerWordsWithoutATranscriptKeepTheCaptions) {
    StudioSettings start;
    CaptionCue mine;
    mine.start = 0;
    mine.end = 2;
    mine.text = "My own words";
    start.setCaptions({mine});
    start.setBurnCaptions(false);
    make(start, 6);
    model->removeFillerWords();
    // The request has to be under way before the test hands over its words; the wait below then
    // keeps the event loop running until captioning ends.
    ASSERT_TRUE(transcriptionsStarted(1));
    media.finishTranscription(kTalk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->captioning(); }, 5000));

    EXPECT_EQ(model->settings().transcript(), kTalk);
    EXPECT_EQ(model->settings().captions(), QList<CaptionCue>{mine});
    EXPECT_FALSE(model->settings().burnCaptions());
    ASSERT_EQ(model->settings().clipEdits().size(), 1) << "the filler word is cut afterwards";
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(hudTitles(), (QStringList{"Transcript ready", "Removed 1 filler word"}));
}

TEST_F(AutoEdits, SpeedUpTypingSkipsEditedStretchesAndRunsOnce) {
    auto track = std::make_shared<CursorTrack>();
    // Three runs of 20 keys, at 1-4.8, 10-13.8 and 20-23.8. The middle one gives 10.15-13.9, which
    // overlaps the cut 12-13 and is skipped whole rather than sped up around it.
    track->keys = keysEvery(1, 0.2, 20) + keysEvery(10, 0.2, 20) + keysEvery(20, 0.2, 20);
    StudioSettings start;
    start.setClipEdits({clip(ClipEdit::Kind::cut, 12, 13)});
    make(start, 30, track);
    model->speedUpTyping();
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Sped up 2 typing stretches");
    EXPECT_EQ(shown->detail, "4× on the Clip lane");
    EXPECT_EQ(shown->symbol, "hare");
    EXPECT_EQ(describe(model->settings().clipEdits()),
              "speed 1.1-4.9, cut 12.0-13.0, speed 20.1-23.9");
    EXPECT_EQ(model->settings().clipEdits().first().rate, 4);

    // The stretches sped up by the first run now count as edited, so nothing is added.
    model->speedUpTyping();
    EXPECT_EQ(hudTitles().last(), "No typing to speed up");
    EXPECT_EQ(model->settings().clipEdits().size(), 3);

    // With no cursor track there are no key times at all, and the detail tells the user where they
    // come from.
    make(start, 30, nullptr);
    model->speedUpTyping();
    shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No typing to speed up");
    EXPECT_EQ(shown->detail, "Long typing stretches are found from key presses while recording");
    EXPECT_EQ(shown->symbol, "keyboard");
}
