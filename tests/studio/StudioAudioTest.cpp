// The Studio's audio analysis on real files made in the test with the ffmpeg and flite
// command lines: voice activity, voice clean-up, the click sound and timed words.
#include "studio/model/TimedWords.h"
#include "studio/model/VoiceActivity.h"
#include "studio/render/ClickSound.h"
#include "studio/render/VoiceCleanup.h"

#include "core/FailureMessage.h"
#include "intelligence/Transcription.h"
#include "platform/media/AudioDecoder.h"
#include "support/SpeechFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <sys/stat.h>

namespace {

// Encodes small sounds with known tones, gaps and noise once for the suite, runs the audio code on
// them and measures what comes out with ffprobe or with the level helpers below. The clean-up
// tests first copy a sound into their own folder, because the cleaned file is written beside its
// source and would be found again by the next test. levelDb(), toneDb() and speechLevelOf() take
// mono samples at 48 kHz, so they suit the one-channel sounds and not the six-channel one. The
// settings test needs no files and feeds block levels in directly.
const QStringList kQuiet = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};

// A sound made by an aevalsrc expression, as AAC in an M4A (or the container the name says).
QString sound(const QString& path, const QString& expression, double seconds,
              const QStringList& extra = {}) {
    // The single quotes keep the commas in an expression such as lt(t,1) from being read by ffmpeg
    // as the start of another filter.
    const QString source =
        QStringLiteral("aevalsrc=exprs='%1':s=48000:d=%2").arg(expression).arg(seconds);
    // Order matters to ffmpeg: options after the input apply to the output, so "-ac 6" in extra
    // sets the channels of the written file. From kQuiet, -nostdin keeps ffmpeg off the terminal
    // and -y lets it overwrite without asking.
    const bool ok = SpeechFixtures::run(
        "ffmpeg", kQuiet + QStringList{"-f", "lavfi", "-i", source} + extra + QStringList{path});
    return ok ? path : QString();
}

// ffprobe's answer for the first audio stream and the container, "key=value" lines.
QMap<QString, QString> probe(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                        "stream=codec_name,sample_rate,channels,duration,duration_ts:format="
                        "format_name",
                        "-of", "default=nw=1", path});
    // If ffprobe fails or gives no answer in 30 seconds, the map stays empty and a lookup yields
    // an empty string, so the comparison in the test fails.
    p.waitForFinished(30000);
    QMap<QString, QString> values;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Splits at the first "=" and skips blank lines and lines without a key.
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// The first audio track as interleaved floats.
std::vector<float> decoded(const QString& path, int* channels = nullptr) {
    std::vector<float> all;
    AudioDecoder::decodeTrackFloat(path, 0, [&](const float* s, size_t frames, int ch) {
        if (channels)
            *channels = ch;
        // A frame holds one sample per channel, so a chunk is frames * ch floats long: 1024 stereo
        // frames add 2048 values.
        all.insert(all.end(), s, s + frames * size_t(ch));
    });
    return all;
}

// The level (dB) of mono samples [from, to) seconds at 48 kHz.
double levelDb(const std::vector<float>& samples, double from, double to) {
    // Mean square turned into decibels. A sine of amplitude 0.25 has a mean square of 0.03125,
    // which gives about -15 dB.
    double sum = 0;
    size_t n = 0;
    // n counts the samples really read, so a range that runs past the end is averaged over what is
    // there.
    for (size_t i = size_t(from * 48000); i < size_t(to * 48000) && i < samples.size(); ++i, ++n)
        sum += double(samples[i]) * samples[i];
    // The two limits handle empty and silent ranges: dividing by at least 1 avoids 0/0, and 1e-12
    // keeps log10 away from zero, so silence reads as -120 dB.
    return 10 * std::log10(std::max(sum / double(std::max<size_t>(n, 1)), 1e-12));
}

// The level (dB) of one frequency in mono samples at 48 kHz (Goertzel).
double toneDb(const std::vector<float>& samples, double hz) {
    // The angle the wanted frequency advances per sample; the recurrence below resonates at that
    // angle and needs no full transform.
    const double w = 2 * std::numbers::pi * hz / 48000;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    // Skip the first half second, where filters settle.
    for (size_t i = 24000; i < samples.size(); ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at the chosen frequency. It grows with the number of samples and is
    // not scaled back, so compare tones within one recording rather than results from recordings
    // of different lengths.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 10 * std::log10(std::max(power, 1e-20));
}

// The 90th-percentile level of the 50 ms blocks of mono samples at 48 kHz.
double speechLevelOf(const std::vector<float>& samples) {
    std::vector<double> levels;
    // 2400 samples are 50 ms at 48 kHz, so 4 seconds give 80 blocks. A shorter rest at the end is
    // left out.
    for (size_t at = 0; at + 2400 <= samples.size(); at += 2400)
        levels.push_back(levelDb(samples, at / 48000.0, (at + 2400) / 48000.0));
    return VoiceCleanup::speechLevel(levels);
}

// Gives the nine permission bits, or -1 when the file cannot be read by stat, which matches no
// expected mode.
int mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Blocks the test until the work is done. An exception held by the future is thrown again here,
// which the transcription test relies on to read the refusal message.
template <typename T> T resultOf(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

// GoogleTest makes a new object for each test, so work is a fresh folder every time, while the
// static fixtures folder is filled once and shared. Tests should treat the shared files as
// read-only and change copies instead.
class StudioAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures = new QTemporaryDir;
        // 1 s of tone, 2.5 s of silence, 0.5 s of tone.
        sound(path("gap.m4a"), "0.3*sin(2*PI*440*t)*(lt(t,1)+gte(t,3.5))", 4);
        // Two bursts of a 1 kHz tone with soft noise between and under them.
        sound(path("voice.m4a"), "0.25*sin(2*PI*1000*t)*(lt(t,1)+gte(t,3))+0.005*(2*random(0)-1)",
              4);
        // A 30 Hz hum under a 1 kHz tone.
        sound(path("hum.m4a"), "0.2*sin(2*PI*1000*t)+0.2*sin(2*PI*30*t)", 2);
        sound(path("six.m4a"), "0.2*sin(2*PI*700*t)", 1, {"-ac", "6"});
        // This movie has no audio track at all, which is a different case from a track that holds
        // silence; the transcription test covers both.
        SpeechFixtures::silentMovie(path("mute.mp4"));
    }
    static void TearDownTestSuite() { delete fixtures; }

    // A fatal failure in SetUp() keeps the test body from running, so a machine without ffmpeg
    // reports missing fixtures instead of puzzling analysis results.
    void SetUp() override { ASSERT_TRUE(QFile::exists(path("six.m4a"))) << "fixtures not made"; }

    static QString path(const QString& name) { return fixtures->filePath(name); }

    // A copy of a fixture in this test's own folder, so cleaned files start afresh.
    QString copy(const QString& fixture, const QString& name = {}) {
        const QString to = work.filePath(name.isEmpty() ? fixture : name);
        // QFile::copy() refuses to overwrite, so the target name must still be free in this test's
        // folder.
        EXPECT_TRUE(QFile::copy(path(fixture), to));
        return to;
    }

    static QTemporaryDir* fixtures;
    QTemporaryDir work;
};
// Stays null until SetUpTestSuite() runs, so path() must not be called before that.
QTemporaryDir* StudioAudio::fixtures = nullptr;

} // namespace

TEST_F(StudioAudio, VoiceActivityFindsTheSilenceBetweenTwoTones) {
    const std::optional<VoiceActivity> voice = VoiceActivity::analyze(path("gap.m4a"));
    ASSERT_TRUE(voice);
    const auto silences = voice->silences(1.0);
    ASSERT_EQ(silences.size(), 1u);
    // The factor lt(t,1)+gte(t,3.5) in the fixture is 0 from 1 s up to 3.5 s, which makes one
    // silence with those ends. Each end may be 50 ms off.
    EXPECT_NEAR(silences[0].first, 1.0, 0.05);
    EXPECT_NEAR(silences[0].second, 3.5, 0.05);

    // Both a file without an audio track and a file that does not exist give no result instead of
    // an empty one.
    EXPECT_FALSE(VoiceActivity::analyze(path("mute.mp4")));
    EXPECT_FALSE(VoiceActivity::analyze(work.filePath("missing.mp4")));
    // A stop before the end gives nothing rather than a record of part of the sound.
    EXPECT_FALSE(VoiceActivity::analyze(path("gap.m4a"), [] { return true; }));
    EXPECT_TRUE(resultOf(VoiceActivity::analyzeAsync(path("gap.m4a"))));
}

TEST_F(StudioAudio, CleanUpWritesAacBesideTheVideoAndReusesIt) {
    // The extra dot in the name shows that just the last suffix is replaced: "Rec.take.m4a"
    // becomes "Rec.take.clean-0.m4a", where 0 is the track's index.
    const QString video = copy("voice.m4a", "Rec.take.m4a");
    const std::vector<QString> cleaned = VoiceCleanup::process(video);
    ASSERT_EQ(cleaned.size(), 1u);
    EXPECT_EQ(cleaned[0], work.filePath("Rec.take.clean-0.m4a"));

    const QMap<QString, QString> info = probe(cleaned[0]);
    EXPECT_EQ(info["codec_name"], "aac");
    EXPECT_EQ(info["sample_rate"], "48000");
    EXPECT_EQ(info["channels"], "1");
    const double seconds = AudioDecoder::probe(video).tracks.at(0).duration;
    // The allowed difference is one AAC frame of 1024 samples, about 21 ms at 48 kHz.
    EXPECT_NEAR(info["duration"].toDouble(), seconds, 1024.0 / 48000);
    // Comparing the printed text is stricter than the check above: the length has to round to
    // 4.00, so it may differ from 4 seconds by about 5 ms.
    EXPECT_EQ(QString::asprintf("voice clean-up: %zu track(s), %.2fs (expected about 4.00)",
                                cleaned.size(), info["duration"].toDouble()),
              "voice clean-up: 1 track(s), 4.00s (expected about 4.00)");

    // A second run finds the file and leaves it alone.
    const QDateTime written = QFileInfo(cleaned[0]).lastModified();
    EXPECT_EQ(VoiceCleanup::process(video), cleaned);
    // The returned path would be the same after a rewrite, so the unchanged modification time is
    // what shows that the file was reused.
    EXPECT_EQ(QFileInfo(cleaned[0]).lastModified(), written);
    EXPECT_EQ(VoiceCleanup::usableCleanedFile(video, 0, seconds), cleaned[0]);
}

TEST_F(StudioAudio, CleanUpRedoesALeftoverThatDoesNotMatchItsTrack) {
    const QString video = copy("voice.m4a");
    const QString target = VoiceCleanup::cleanedFile(video, 0);
    const double seconds = AudioDecoder::probe(video).tracks.at(0).duration;
    const struct {
        const char* what;
        QString leftover; // a fixture copied to the target, or "" for an empty file
    } cases[] = {{"a zero-byte file", ""}, {"the cleaned file of a shorter track", "hum.m4a"}};
    for (const auto& c : cases) {
        // After the first round the target holds a good cleaned file, which would stop
        // QFile::copy() from putting the next leftover there.
        QFile::remove(target);
        if (c.leftover.isEmpty()) {
            QFile empty(target);
            // Opening for writing is enough to create the zero-byte file, and the QFile closes it
            // at the end of the block.
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::copy(path(c.leftover), target));
        }
        // This has to come before process(), which replaces the leftover. The file from hum.m4a is
        // a readable sound but lasts 2 seconds against the track's 4, so existing and decoding is
        // not enough to be reused.
        EXPECT_FALSE(VoiceCleanup::usableCleanedFile(video, 0, seconds)) << c.what;
        EXPECT_EQ(VoiceCleanup::process(video), std::vector<QString>{target}) << c.what;
        EXPECT_NEAR(AudioDecoder::probe(target).tracks.at(0).duration, seconds, 0.03) << c.what;
    }
}

TEST_F(StudioAudio, AStoppedCleanUpFailsAndLeavesNothing) {
    const QString video = copy("voice.m4a");
    try {
        // The stop callback answers true from the first time it is asked.
        VoiceCleanup::process(video, [] { return true; });
        ADD_FAILURE() << "a stopped clean-up reported success";
    } catch (...) {
        EXPECT_EQ(failureMessage(std::current_exception()), "Voice clean-up failed.");
    }
    // Neither a cleaned file nor a partial one may stay behind, as a later run could find it. The
    // check comes before mute.mp4 is copied in, which would add a second name.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{"voice.m4a"});

    const QString mute = copy("mute.mp4");
    // Having no track to clean is not a failure: the list is empty and nothing is thrown or
    // written.
    EXPECT_TRUE(VoiceCleanup::process(mute).empty());
    EXPECT_FALSE(QFile::exists(VoiceCleanup::cleanedFile(mute, 0)));
}

TEST_F(StudioAudio, CleanUpCutsHumAndNoiseAndKeepsTheVoiceLevel) {
    const QString hum = copy("hum.m4a");
    const std::vector<float> humBefore = decoded(hum);
    const std::vector<float> humAfter = decoded(VoiceCleanup::process(hum).at(0));
    // Measures the hum against the tone in the same recording, so a gain applied to the whole
    // track cancels out. Both start at amplitude 0.2, so the first difference is near 0 dB; if the
    // hum ends 15 dB below the tone, the loss is 15.
    const double humLoss = (toneDb(humBefore, 30) - toneDb(humBefore, 1000)) -
                           (toneDb(humAfter, 30) - toneDb(humAfter, 1000));
    EXPECT_GE(humLoss, 12) << "the hum lost only " << humLoss << " dB against the tone";

    const QString voice = copy("voice.m4a");
    const std::vector<float> before = decoded(voice);
    const std::vector<float> after = decoded(VoiceCleanup::process(voice).at(0));
    // The noise lies alone between 1 s and 3 s, and the window keeps half a second away from both
    // bursts so their edges do not count. Noise of ±0.005 is about -51 dB before cleaning.
    const double noiseFall = levelDb(before, 1.5, 2.5) - levelDb(after, 1.5, 2.5);
    EXPECT_GE(noiseFall, 8) << "the noise between the bursts fell only " << noiseFall << " dB";
    // The bursts fill half of the recording, so the 90th percentile falls on a block of tone and
    // not on the noise.
    EXPECT_NEAR(speechLevelOf(after), speechLevelOf(before), 1.5);
}

TEST_F(StudioAudio, CleanUpMixesManyChannelsDownToStereo) {
    const QString six = copy("six.m4a");
    const QMap<QString, QString> info = probe(VoiceCleanup::process(six).at(0));
    EXPECT_EQ(info["channels"], "2");
    EXPECT_EQ(info["sample_rate"], "48000");
}

// The expected expander threshold is the noise floor plus 8 dB, held at -20 at most: -120 gives
// -112, -50 gives -42, and -16 would give -8 but stops at -20. With no blocks the result is -52.
// One channel stays mono at 128000, while two or six become stereo at 192000.
TEST(VoiceCleanupSettings, FollowTheTracksNoiseFloorAndSpeechLevel) {
    // makeUp is the part of the speech level above -18 dB times (1 - 1 / 2.25). At -16 dB that is
    // 2 dB over and about 1.1 dB of gain; at -120 dB nothing is over, so it is 0.
    const struct {
        const char* what;
        std::vector<double> levels;
        int channels;
        double expander, makeUp;
        int outChannels, bitRate;
    } cases[] = {
        {"digital silence", std::vector<double>(20, -120), 1, -112, 0, 1, 128000},
        {"a noisy track never goes above -20 dB", std::vector<double>(20, -16), 2, -20,
         2 * (1 - 1 / 2.25), 2, 192000},
        {"no blocks read", {}, 6, -52, 0, 2, 192000},
        // floor: index 3 of 20 (-50); speech: index 18 (-9), 9 dB over -18 → 5 dB taken off.
        {"speech over noise",
         {-60, -55, -52, -50, -50, -50, -50, -50, -50, -50,
          -50, -50, -50, -50, -50, -50, -20, -10, -9,  -6},
         1,
         -42,
         9 * (1 - 1 / 2.25),
         1,
         128000},
    };
    for (const auto& c : cases) {
        const VoiceFilter::Settings s = VoiceCleanup::settingsFor(c.levels, c.channels);
        EXPECT_DOUBLE_EQ(s.expanderThresholdDb, c.expander) << c.what;
        EXPECT_NEAR(s.makeUpGainDb, c.makeUp, 1e-9) << c.what;
        EXPECT_EQ(s.channels, c.outChannels) << c.what;
        EXPECT_EQ(s.bitRate, c.bitRate) << c.what;
    }
    // The name is worked out from the text of the path, so these folders need not exist. The track
    // index goes before a fixed .m4a suffix, whatever the video's own was.
    EXPECT_EQ(VoiceCleanup::cleanedFile("/x/a.b.mov", 0), "/x/a.b.clean-0.m4a");
    EXPECT_EQ(VoiceCleanup::cleanedFile("/x/Rec.mp4", 2), "/x/Rec.clean-2.m4a");
}

TEST_F(StudioAudio, ClickSoundIsWrittenOnceAndReadsBack) {
    // Neither of the two folders exists yet, so make() has to create them as well as the file.
    const QString folder = work.filePath("Support/Sounds");
    const QString file = folder + "/click-v1.caf";
    ASSERT_EQ(ClickSound::make(file), file);

    const QMap<QString, QString> info = probe(file);
    EXPECT_EQ(info["format_name"], "caf");
    EXPECT_EQ(info["codec_name"], "pcm_f32le");
    EXPECT_EQ(info["sample_rate"], "48000");
    EXPECT_EQ(info["channels"], "2");
    // 3360 frames at 48 kHz last 70 ms.
    EXPECT_EQ(info["duration_ts"], "3360");
    // Owner access only, for the file here and for the folder below, whatever the umask of the
    // machine would have allowed.
    EXPECT_EQ(mode(file), 0600);
    EXPECT_EQ(mode(folder), 0700);

    int channels = 0;
    const std::vector<float> samples = decoded(file, &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(samples.size(), 2 * 3360u);
    // The opening samples pin the waveform itself, so a change in how the click is computed shows
    // up here even when the format and length stay the same.
    const float first[] = {0.2541783f, 0.1059790f, -0.1086735f, 0.2615218f};
    for (size_t i = 0; i < 4; ++i) {
        // The samples are interleaved: frame i has its left value at 2 * i and its right one at 2
        // * i + 1, and both sides must be equal.
        EXPECT_NEAR(samples[2 * i], first[i], 1e-6) << i;
        EXPECT_EQ(samples[2 * i + 1], samples[2 * i]) << i;
    }

    // A good file is kept as it is; anything else there is replaced.
    const QDateTime written = QFileInfo(file).lastModified();
    EXPECT_EQ(ClickSound::make(file), file);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a sound");
    // Closing flushes the text to disk before make() looks at the file; an existing file with the
    // wrong contents must not be kept.
    garbage.close();
    EXPECT_EQ(ClickSound::make(file), file);
    EXPECT_EQ(probe(file)["duration_ts"], "3360");

    // The process's own file is made once and then fixed.
    const std::optional<QString> url = ClickSound::url();
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->endsWith("/Sounds/click-v1.caf"));
    QFile::remove(*url);
    // With the file gone the same path still comes back, as the answer is settled by the first
    // call in the process.
    EXPECT_EQ(ClickSound::url(), url);
}

TEST_F(StudioAudio, TimedWordsOfSpeechSilenceAndNoSound) {
    const QString words = SpeechFixtures::speech(work.filePath("words.wav"),
                                                 "the quick brown fox jumps over the lazy dog");
    const QString speech = SpeechFixtures::movie(work.filePath("speech.mp4"), words);
    // The anullsrc source gives this movie a real audio track of 2 seconds that holds silence.
    const QString silent = SpeechFixtures::movie(work.filePath("silent.mp4"), "lavfi:anullsrc=d=2");
    ASSERT_FALSE(speech.isEmpty());
    ASSERT_FALSE(silent.isEmpty());

    const std::unique_ptr<SpeechEngine> engine = SpeechEngine::create();
    const QList<Captions::Word> found = resultOf(Transcription::timedWords(speech, *engine));
    // The sentence has nine words, but recognition is not exact, so a few are enough and their
    // spelling is not compared.
    ASSERT_GE(found.size(), 3);
    const double seconds = AudioDecoder::probe(speech).tracks.at(0).duration;
    // Below zero so that the first word may start at 0 and still pass the strictly rising check.
    double last = -1;
    for (const Captions::Word& word : found) {
        EXPECT_FALSE(word.text.isEmpty());
        EXPECT_FALSE(word.text.contains('(')) << word.text.toStdString();
        EXPECT_GT(word.start, last) << word.text.toStdString();
        // A word may have no length, but it may not end before it starts.
        EXPECT_LE(word.start, word.end);
        EXPECT_LE(word.end, seconds + 0.05);
        last = word.start;
    }

    // Silence in a track is a normal result with no words, unlike the missing track below, which
    // is refused with an exception.
    EXPECT_TRUE(resultOf(Transcription::timedWords(silent, *engine)).isEmpty());

    QString message;
    try {
        resultOf(Transcription::timedWords(path("mute.mp4"), *engine));
    } catch (...) {
        message = failureMessage(std::current_exception());
    }
    // If nothing is thrown, message stays empty and this comparison fails, so no separate failure
    // call is needed in the try block.
    EXPECT_EQ("silent transcription: refused: " + message,
              "silent transcription: refused: This recording has no sound to transcribe. Turn "
              "on the microphone when you record to get captions and transcripts.");
}
