// The speech engine on pocketsphinx: words with times on the file's own clock (also across
// pauses and on a reused model), the cleaning of the recogniser's words, and its languages.
#include "core/UserError.h"
#include "platform/media/AudioDecoder.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "support/SpeechFixtures.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kRate = SpeechEngine::kSampleRate;

std::vector<int16_t> samplesOf(const QString& path) {
    std::vector<int16_t> all;
    AudioDecoder::decodeMono(path, kRate, [&](const int16_t* samples, size_t count) {
        all.insert(all.end(), samples, samples + count);
    });
    return all;
}

void appendSilence(std::vector<int16_t>& samples, double seconds) {
    samples.insert(samples.end(), size_t(seconds * kRate), 0);
}

QStringList textsOf(const SpeechTranscript& transcript) {
    QStringList texts;
    for (const SpeechWord& word : transcript.words)
        texts << word.text;
    return texts;
}

class SpeechEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        greeting = new std::vector<int16_t>(
            samplesOf(SpeechFixtures::speech(dir->filePath("greeting.wav"), "hello world")));
        test = new std::vector<int16_t>(
            samplesOf(SpeechFixtures::speech(dir->filePath("test.wav"), "this is a test")));
    }
    static void TearDownTestSuite() {
        delete greeting;
        delete test;
        delete dir;
    }
    void SetUp() override {
        ASSERT_FALSE(greeting->empty()) << "flite made no speech";
        ASSERT_TRUE(engine.isAvailable()) << "the pocketsphinx-en-us model is missing";
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline std::vector<int16_t>* greeting = nullptr;
    static inline std::vector<int16_t>* test = nullptr;
    PocketSphinxEngine engine;
};

TEST_F(SpeechEngineTest, WordsKeepTheirPlaceOnTheRecordingsClockAcrossPauses) {
    // 1 s of silence, "hello world", 3 s of silence, "this is a test", 1 s of silence: two
    // utterances, the second far from the start.
    std::vector<int16_t> samples;
    appendSilence(samples, 1.0);
    samples.insert(samples.end(), greeting->begin(), greeting->end());
    appendSilence(samples, 3.0);
    const double secondStart = double(samples.size()) / kRate;
    samples.insert(samples.end(), test->begin(), test->end());
    appendSilence(samples, 1.0);
    const double total = double(samples.size()) / kRate;

    // The same sound twice on one engine: the second run reuses the loaded model, and its
    // times must start from zero again.
    for (int run = 0; run < 2; ++run) {
        const SpeechTranscript transcript =
            engine.transcribeSamples(samples.data(), samples.size());
        ASSERT_GE(transcript.words.size(), 4u) << transcript.text.toStdString();
        EXPECT_EQ(transcript.text, textsOf(transcript).join(' '));
        // After the pause a new sentence begins, with a capital.
        EXPECT_TRUE(transcript.text.endsWith("This is a test")) << transcript.text.toStdString();

        const SpeechWord& first = transcript.words.front();
        EXPECT_GT(first.start, 0.9) << "run " << run;
        EXPECT_LT(first.start, 1.5) << "run " << run;
        const SpeechWord& thisWord = transcript.words[transcript.words.size() - 4];
        EXPECT_EQ(thisWord.text, "This");
        EXPECT_NEAR(thisWord.start, secondStart, 0.4) << "run " << run;
        double previousEnd = 0;
        for (const SpeechWord& word : transcript.words) {
            EXPECT_GE(word.start, previousEnd - 1e-9) << word.text.toStdString();
            EXPECT_GT(word.end, word.start) << word.text.toStdString();
            previousEnd = word.end;
        }
        EXPECT_LE(previousEnd, total);
    }
}

TEST_F(SpeechEngineTest, AReusedModelHearsANewRecordingAsAFreshOneWould) {
    // A loud 1 kHz tone first: a decoder that kept its channel estimate from it would then
    // mishear the speech.
    std::vector<int16_t> tone(size_t(2 * kRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(12000 * std::sin(2 * M_PI * 1000 * double(i) / kRate));
    std::vector<int16_t> speech = *greeting;
    appendSilence(speech, 0.5);
    speech.insert(speech.end(), test->begin(), test->end());

    PocketSphinxEngine fresh;
    const SpeechTranscript expected = fresh.transcribeSamples(speech.data(), speech.size());
    engine.transcribeSamples(tone.data(), tone.size());
    const SpeechTranscript reused = engine.transcribeSamples(speech.data(), speech.size());
    EXPECT_EQ(reused.text, expected.text);
    EXPECT_EQ(reused.words, expected.words);
}

TEST_F(SpeechEngineTest, SpeechFromTheFirstMomentIsHeard) {
    // Speech 0.1 s into the sound, as in a recording that starts mid-sentence, and a second
    // sentence after a pause.
    std::vector<int16_t> samples;
    appendSilence(samples, 0.1);
    samples.insert(samples.end(), greeting->begin(), greeting->end());
    appendSilence(samples, 1.5);
    samples.insert(samples.end(), test->begin(), test->end());
    const SpeechTranscript transcript = engine.transcribeSamples(samples.data(), samples.size());
    EXPECT_TRUE(transcript.text.startsWith("Hello world")) << transcript.text.toStdString();
    EXPECT_TRUE(transcript.text.endsWith("This is a test")) << transcript.text.toStdString();
    ASSERT_FALSE(transcript.isEmpty());
    EXPECT_LT(transcript.words.front().start, 0.5);
    EXPECT_GE(transcript.words.front().start, 0.0);
}

TEST_F(SpeechEngineTest, SilenceGivesNoWords) {
    std::vector<int16_t> samples;
    appendSilence(samples, 2.0);
    const SpeechTranscript transcript = engine.transcribeSamples(samples.data(), samples.size());
    EXPECT_TRUE(transcript.isEmpty());
    EXPECT_EQ(transcript.text, "");
}

TEST(PocketSphinxEngine, CleansTheRecognisersWords) {
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {{"world", "world"}, {"hello(2)", "hello"}, {"<sil>", ""},  {"<s>", ""},
                 {"</s>", ""},       {"[NOISE]", ""},       {"++UM++", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PocketSphinxEngine::cleanWord(c.raw), c.clean) << c.raw;
}

TEST(PocketSphinxEngine, CapitalisesSentencesAndThePronounI) {
    std::vector<SpeechWord> words{{"so", 0.0, 0.2},    {"i", 0.25, 0.3},  {"think", 0.35, 0.6},
                                  {"i'm", 0.65, 0.8},  {"in", 0.85, 1.0}, {"then", 1.5, 1.8},
                                  {"later", 2.7, 2.9}, {"it's", 3.8, 4.0}};
    PocketSphinxEngine::capitalise(words);
    QStringList texts;
    for (const SpeechWord& word : words)
        texts << word.text;
    // "then" follows a pause of 0.5 s: the same sentence; "later" and "it's" follow pauses
    // of 0.9 s, more than the 0.7 s that end a caption cue.
    EXPECT_EQ(texts.join(' '), "So I think I'm in then Later It's");
}

TEST(PocketSphinxEngine, UnderstandsEnglishAndLocalesWithoutALanguage) {
    PocketSphinxEngine engine;
    EXPECT_TRUE(engine.supports(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(engine.supports(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_TRUE(engine.supports(QLocale::c()));
    EXPECT_FALSE(engine.supports(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_FALSE(engine.supports(QLocale(QLocale::French)));
    EXPECT_FALSE(PocketSphinxEngine("/nonexistent").isAvailable());
}

TEST(PocketSphinxEngine, AMissingModelIsAnErrorNotACrash) {
    PocketSphinxEngine engine("/nonexistent");
    const std::vector<int16_t> samples(kRate, 0);
    EXPECT_THROW(engine.transcribeSamples(samples.data(), samples.size()), UserError);
}

} // namespace
