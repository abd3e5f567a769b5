#include "studio/model/VoiceActivity.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

constexpr double kLoud = -20;
constexpr double kQuiet = -80;

// Window levels from runs written as "q20 l6 q3": q for quiet, l for loud, then a count.
std::vector<double> levels(const QString& runs) {
    std::vector<double> out;
    for (const QString& run : runs.split(' ', Qt::SkipEmptyParts))
        out.insert(out.end(), size_t(run.mid(1).toInt()), run[0] == 'l' ? kLoud : kQuiet);
    return out;
}

// A mask as "." and "#", one character per window.
QString drawn(const std::vector<bool>& mask) {
    QString s;
    for (const bool speaking : mask)
        s += speaking ? '#' : '.';
    return s;
}

std::vector<bool> mask(const QString& runs) {
    std::vector<bool> out;
    for (const QString& run : runs.split(' ', Qt::SkipEmptyParts))
        out.insert(out.end(), size_t(run.mid(1).toInt()), run[0] == 's');
    return out;
}

} // namespace

TEST(VoiceActivity, FillsShortPausesAndDropsShortBursts) {
    const struct {
        const char* what;
        const char* levels;
        const char* speaking; // the same runs, s for speaking, q for silent
    } cases[] = {
        {"a 0.3 s pause inside speech is filled", "q20 l10 q6 l10 q20", "q20 s26 q20"},
        {"a 0.35 s pause stays silent", "q20 l10 q7 l10 q20", "q20 s10 q7 s10 q20"},
        {"silence at the start and end is never filled", "q2 l10 q2", "q2 s10 q2"},
        {"a 0.1 s burst is dropped", "q20 l2 q20", "q42"},
        {"a 0.15 s burst stays", "q20 l3 q20", "q20 s3 q20"},
        {"a filled gap joins two short bursts that then stay", "q20 l2 q3 l2 q20", "q20 s7 q20"},
        {"a burst at the very edge is dropped too", "l2 q20", "q22"},
    };
    for (const auto& c : cases) {
        const std::optional<VoiceActivity> voice = VoiceActivity::fromLevels(levels(c.levels));
        ASSERT_TRUE(voice) << c.what;
        EXPECT_EQ(drawn(voice->speaking()), drawn(mask(c.speaking))) << c.what;
        EXPECT_DOUBLE_EQ(voice->step(), 0.05);
    }
}

TEST(VoiceActivity, ThresholdFollowsTheRecordingsNoise) {
    // Five windows are enough for a record, four are not; then the 15th percentile is the
    // quietest window.
    EXPECT_TRUE(VoiceActivity::fromLevels(levels("q2 l3")));
    EXPECT_FALSE(VoiceActivity::fromLevels(levels("q1 l3")));
    EXPECT_FALSE(VoiceActivity::fromLevels({}));

    const struct {
        const char* what;
        std::vector<double> levels;
        const char* speaking;
    } cases[] = {
        {"digital silence: nothing speaks", std::vector<double>(40, -120), "....."},
        {"a loud steady tone is not speech", std::vector<double>(40, -6), "....."},
        {"10 dB above the noise is not enough", {-40, -40, -40, -40, -30, -30, -30}, "....."},
        {"just above it is", {-40, -40, -40, -40, -29.9, -29.9, -29.9}, "....#"},
        {"-55 dB is the lowest threshold", {-90, -90, -90, -90, -55, -55, -55}, "....."},
    };
    for (const auto& c : cases) {
        const std::optional<VoiceActivity> voice = VoiceActivity::fromLevels(c.levels);
        ASSERT_TRUE(voice) << c.what;
        EXPECT_EQ(drawn(voice->speaking()).left(5), QString(c.speaking)) << c.what;
    }
    const VoiceActivity silent = *VoiceActivity::fromLevels(std::vector<double>(40, -120));
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_GE(silent.sinceSpeech()[i], VoiceActivity::kNever);
        EXPECT_GE(silent.untilSpeech()[i], VoiceActivity::kNever);
    }
}

TEST(VoiceActivity, PresenceAndSilencesOfAMask) {
    const VoiceActivity voice(0.05, mask("s20 q50 s10"));
    const QString line = QString::asprintf(
        "voice presence: 0.5s %.2f, 2.0s %.2f, 3.0s %.2f, 3.4s %.2f", voice.presence(0.5, 1.5),
        voice.presence(2.0, 1.5), voice.presence(3.0, 1.5), voice.presence(3.4, 1.5));
    QStringList ranges;
    for (const auto& [start, end] : voice.silences(1.0))
        ranges << QString::asprintf("%.2f-%.2f", start, end);
    EXPECT_EQ(line + "; silences " + ranges.join(", "),
              "voice presence: 0.5s 1.00, 2.0s 1.00, 3.0s 0.00, 3.4s 0.67; silences 1.00-3.50");
    EXPECT_NEAR(voice.presence(3.4, 1.5), 2.0 / 3, 1e-9);

    // Outside the recording the edge windows answer.
    EXPECT_EQ(voice.presence(-3, 1.5), voice.presence(0, 1.5));
    EXPECT_EQ(voice.presence(99, 1.5), voice.presence(3.99, 1.5));
    EXPECT_EQ(VoiceActivity(0.05, {}).presence(1, 1.5), 1);
    EXPECT_TRUE(VoiceActivity(0.05, {}).silences(0).empty());
}

TEST(VoiceActivity, SilencesAtTheEdgesAndOfExactlyTheMinimum) {
    using Ranges = std::vector<std::pair<double, double>>;
    const VoiceActivity edges(0.05, mask("q30 s10 q60"));
    // The run at the start begins at 0; one of exactly the minimum counts; the run that
    // reaches the end counts too.
    EXPECT_EQ(edges.silences(1.5), (Ranges{{0.0, 1.5}, {2.0, 5.0}}));
    EXPECT_EQ(edges.silences(1.51), (Ranges{{2.0, 5.0}}));

    // Before the first speech the weight is 0 except for the fade-in; long after the last, 0.
    EXPECT_EQ(edges.presence(0.5, 1.5), 0);
    EXPECT_NEAR(edges.presence(1.41, 1.5), 1 - 0.1 / 0.3, 1e-9);
    EXPECT_EQ(edges.presence(4.9, 1.5), 0);
    EXPECT_GE(edges.sinceSpeech()[0], VoiceActivity::kNever);
    EXPECT_GE(edges.untilSpeech()[99], VoiceActivity::kNever);
    EXPECT_NEAR(edges.sinceSpeech()[45], 0.3, 1e-9);
}
