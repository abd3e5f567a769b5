// The caption, subtitle, voice, music and background-image actions of the editor model,
// with a fake engine and file chooser.
#include "StudioModelFixture.h"

#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "intelligence/Transcription.h"
#include "platform/speech/SpeechEngine.h"
#include "studio/model/Captions.h"
#include "studio/render/OnDeviceMediaEngine.h"
#include "support/SpeechFixtures.h"

#include <QDir>
#include <QFile>

namespace {

// Drives the editor model's media actions against a fake engine whose results each test delivers
// by hand. A test starts an action, waits until the fake has received the request, finishes or
// fails it, then waits for the model's busy flag to drop before it checks the settings, the shown
// message and the callbacks. Delivering a result before the request has arrived would leave
// nothing to complete, so the started check is an ASSERT.
class MediaActions : public StudioModelTest {
protected:
    // Waits until the running transcription (clean-up) has come back.
    bool captioned() {
        // Runs the event loop while waiting and gives false after five seconds. It is true at once
        // when nothing is running, so call it only after an action has raised the flag.
        return QTest::qWaitFor([&] { return !model->captioning(); }, 5000);
    }
    bool cleaned() {
        return QTest::qWaitFor([&] { return !model->cleaningVoice(); }, 5000);
    }
};

// A file that can't be opened and an empty one both give an empty array, so callers wait for the
// file or compare against real content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CaptionCue cue(double start, double end, const QString& text) {
    CaptionCue c;
    c.start = start;
    c.end = end;
    c.text = text;
    return c;
}

// The count matters: the shown message must say "12 words".
const QStringList kTwelve{"this",     "is",  "how",  "we", "open", "the",
                          "settings", "and", "pick", "a",  "save", "folder"};

} // namespace

TEST_F(MediaActions, WordsBecomeTheTranscriptAndTheCaptions) {
    struct Case {
        bool burnIn;
        bool burning;
        bool expected;
    };
    // The result is burnIn or burning: asking without burn-in never switches off captions that
    // were already burned in, as the third case shows.
    for (const Case& c :
         std::vector<Case>{{true, false, true}, {false, false, false}, {false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "burnIn " << c.burnIn << ", was " << c.burning);
        StudioSettings start;
        start.setBurnCaptions(c.burning);
        start.setCaptions({cue(0, 1, "old")});
        make(start);
        // Records the busy flag as seen from inside the callback, which must run before the flag
        // drops. Once captioned() is true, the callback has therefore already run.
        bool captioningDuringThen = false;
        int thens = 0;
        model->generateCaptions(c.burnIn, [&] {
            ++thens;
            captioningDuringThen = model->captioning();
        });
        EXPECT_TRUE(model->captioning());
        ASSERT_TRUE(transcriptionsStarted(1));
        EXPECT_EQ(media.transcribed.front(), source());
        const QList<Captions::Word> words = wordsOf(kTwelve);
        media.finishTranscription(words);
        ASSERT_TRUE(captioned());

        EXPECT_EQ(model->settings().transcript(), words);
        const QList<CaptionCue> captions = model->settings().captions();
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_NE(captions.first().text, "old") << "earlier captions are replaced";
        // The first cue takes its start from the first word, not from the start of the recording.
        EXPECT_EQ(captions.first().start, words.first().start);
        EXPECT_EQ(model->settings().burnCaptions(), c.expected);
        EXPECT_EQ(thens, 1);
        EXPECT_TRUE(captioningDuringThen);
        const std::optional<ShownHud> shown = lastHud();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, "Transcript ready");
        EXPECT_EQ(shown->detail, "12 words, made on this computer");
        EXPECT_EQ(shown->symbol, "captions.bubble");
        // The fake outlives each round. Without a fresh one, the next round's wait for one started
        // transcription would be met by this round's request.
        media = FakeMediaEngine();
    }
}

TEST_F(MediaActions, OneWordIsStillWords) {
    make();
    model->generateCaptions(false);
    ASSERT_TRUE(transcriptionsStarted(1));
    // A single word must take the success path, not the "No speech found" one.
    media.finishTranscription(wordsOf({"hello"}));
    ASSERT_TRUE(captioned());
    EXPECT_EQ(lastHud()->detail, "1 words, made on this computer");
}

TEST_F(MediaActions, NoSpeechKeepsTheCaptionsAndSkipsThen) {
    StudioSettings start;
    start.setCaptions({cue(0, 1, "kept")});
    make(start);
    bool called = false;
    // Burn-in is asked for on purpose: the whole-settings comparison below then also catches a
    // burn flag that is set before any words are known.
    model->generateCaptions(true, [&] { called = true; });
    ASSERT_TRUE(transcriptionsStarted(1));
    media.finishTranscription({});
    ASSERT_TRUE(captioned());
    EXPECT_FALSE(called);
    EXPECT_EQ(model->settings(), start);
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No speech found");
    EXPECT_EQ(shown->detail, "There's nothing to transcribe");
}

TEST_F(MediaActions, ASecondRequestWhileOneRunsIsDropped) {
    make();
    bool secondCalled = false;
    model->generateCaptions(false);
    model->generateCaptions(false, [&] { secondCalled = true; });
    ASSERT_TRUE(transcriptionsStarted(1));
    // Gives a wrongly queued second request time to reach the engine before the count is checked.
    pump(50);
    EXPECT_EQ(media.transcribed.size(), 1u);
    media.finishTranscription(wordsOf({"one", "two"}));
    ASSERT_TRUE(captioned());
    // The dropped request's callback is not attached to the running transcription either.
    EXPECT_FALSE(secondCalled);
}

TEST_F(MediaActions, ARefusalOrAFailureLeavesTheProjectAlone) {
    struct Case {
        const char* name;
        bool allowed;
        QString detail;
    };
    const std::vector<Case> cases{
        {"recognition refused", false,
         "Allow Speech Recognition for Vistrel in System Settings › Privacy & Security"},
        {"recognition failed", true, "The recording could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the permission and the list of requests live in the fake, so each case starts from
        // a new one.
        media = FakeMediaEngine();
        media.allowed = c.allowed;
        StudioSettings start;
        start.setCaptions({cue(0, 1, "kept")});
        make(start);
        model->generateCaptions(true);
        // A refusal ends the action before the engine is asked to transcribe, so only the allowed
        // case has a transcription to fail.
        if (c.allowed) {
            ASSERT_TRUE(transcriptionsStarted(1));
            media.failTranscription(c.detail);
        }
        ASSERT_TRUE(captioned());
        EXPECT_EQ(model->settings(), start);
        const std::optional<ShownHud> shown = lastHud();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, "Couldn't transcribe");
        EXPECT_EQ(shown->detail, c.detail);
        EXPECT_EQ(shown->symbol, "exclamationmark.triangle.fill");
        EXPECT_EQ(shown->duration, 2.5);
    }
}

// A result that arrives after its window closed is not lost: it goes to the window open on
// that recording now, or straight into the project file.
TEST_F(MediaActions, ATranscriptionEndingAfterItsWindowClosedIsKept) {
    make();
    model->generateCaptions(true);
    ASSERT_TRUE(transcriptionsStarted(1));
    // Destroys the model while its transcription is still running, so the result has no window to
    // return to.
    model.reset();
    media.finishTranscription(wordsOf({"still", "here"}));
    // With no model left to ask, the project file appearing is the sign that the result was
    // stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(projectFile()); }, 5000));
    const StudioSettings saved = StudioSettings::fromJson(fileBytes(projectFile()));
    EXPECT_EQ(saved.transcript().size(), 2);
    EXPECT_FALSE(saved.captions().isEmpty());

    make();
    model->generateCaptions(false);
    // Two, because the fake was not reset and still counts the transcription from the first half.
    ASSERT_TRUE(transcriptionsStarted(2));
    StudioModel* first = model.release();
    delete first;
    make(); // the recording opened again
    // The new model never asked for this transcription. A single word tells the result apart from
    // the two words saved earlier.
    media.finishTranscription(wordsOf({"again"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->settings().transcript().size() == 1; }, 5000));
    // The lookup by recording must find the new model, not the deleted one.
    EXPECT_EQ(StudioModel::openOn(own.windows, source()), model.get());
}

TEST_F(MediaActions, AVoiceCleanUpTurnsCleanVoiceOnAndRebuildsAtOnce) {
    for (const bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn ? "already on" : "off");
        media = FakeMediaEngine();
        // The list is shared by both rounds, and the check below expects exactly one entry.
        rebuilds.clear();
        StudioSettings start;
        start.setCleanVoice(wasOn);
        make(start);
        model->setCleanVoice(true);
        model->setCleanVoice(true); // dropped while the first runs
        EXPECT_TRUE(model->cleaningVoice());
        ASSERT_TRUE(cleanUpsStarted(1));
        media.finishCleanUp();
        ASSERT_TRUE(cleaned());
        EXPECT_TRUE(model->settings().cleanVoice());
        EXPECT_EQ(rebuilds, std::vector<bool>{true}) << "at once, before the delayed save";
        // When the flag was already on, the settings don't change and no save is due, yet the
        // movie is still rebuilt because the voice was cleaned again.
        EXPECT_EQ(model->savePending(), !wasOn);
        const std::optional<ShownHud> shown = lastHud();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, "Voice cleaned up");
        EXPECT_EQ(shown->detail, "Less rumble and background noise");
        EXPECT_EQ(shown->symbol, "waveform");
    }
}

TEST_F(MediaActions, AFailedCleanUpLeavesTheFlag) {
    make();
    model->setCleanVoice(true);
    ASSERT_TRUE(cleanUpsStarted(1));
    media.failCleanUp("Voice clean-up failed.");
    ASSERT_TRUE(cleaned());
    EXPECT_FALSE(model->settings().cleanVoice());
    EXPECT_TRUE(rebuilds.empty());
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Couldn't clean up the voice");
    EXPECT_EQ(shown->detail, "Voice clean-up failed.");

    model->setCleanVoice(false);
    EXPECT_FALSE(model->savePending()) << "already off";
    // Sets the flag directly, without the engine, so that there is something to turn off.
    edit([](StudioSettings& s) { s.setCleanVoice(true); });
    model->setCleanVoice(false);
    EXPECT_FALSE(model->settings().cleanVoice());
    // The one entry is the failed attempt above.
    EXPECT_EQ(media.cleaned.size(), 1u) << "turning it off cleans nothing";
}

TEST_F(MediaActions, ACleanUpEndingAfterItsWindowClosedIsKept) {
    make();
    model->setCleanVoice(true);
    ASSERT_TRUE(cleanUpsStarted(1));
    model.reset();
    // The flag is set only on success, so this late result has to write it into the project file
    // itself.
    media.finishCleanUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(projectFile()); }, 5000));
    EXPECT_TRUE(StudioSettings::fromJson(fileBytes(projectFile())).cleanVoice());
}

TEST_F(MediaActions, SubtitlesAreWrittenOnTheEditedTimeLine) {
    const QString folder = dir.filePath("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    own.defaults->setString("saveDirectory", folder);
    StudioSettings start;
    start.setCaptions({cue(1, 2, "First"), cue(5, 6, "Second")});
    // Removes two seconds. The cue at 1 to 2 lies before the cut and stays, while the one at 5 to
    // 6 moves to 3 to 4.
    ClipEdit cut;
    cut.start = 2;
    cut.end = 4;
    start.setClipEdits({cut});
    make(start);
    // Differs from the suggested name, so the message must take its detail from the chosen path.
    const QString path = QDir(folder).filePath("mine.srt");
    chooser.answers = {path};
    model->saveSubtitles();

    ASSERT_EQ(chooser.saves.size(), 1u);
    EXPECT_EQ(chooser.saves.front().folder, folder);
    EXPECT_EQ(chooser.saves.front().fileName, "Studio Recording.srt");
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Subtitles saved");
    EXPECT_EQ(shown->detail, "mine.srt");
    EXPECT_EQ(QString::fromUtf8(fileBytes(path)),
              Captions::srt(start.captions(), EditTimeline(start, 10)));
    EXPECT_TRUE(fileBytes(path).contains("00:00:03,000 --> 00:00:04,000"))
        << "the second cue moves up by the cut";
    EXPECT_FALSE(model->savePending()) << "the project is not touched";
}

TEST_F(MediaActions, SubtitlesNeedCaptionsAWritableFileAndAChoice) {
    make();
    model->saveSubtitles();
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "No captions to save");
    EXPECT_EQ(shown->symbol, "exclamationmark.triangle.fill");
    EXPECT_TRUE(chooser.saves.empty()) << "nothing is asked and nothing written";

    StudioSettings start;
    start.setCaptions({cue(1, 2, "Words")});
    make(start);
    model->saveSubtitles(); // cancelled
    pump(50);
    EXPECT_TRUE(hudTitles().isEmpty());

    // The parent folder doesn't exist, so opening the file for writing fails.
    chooser.answers = {dir.filePath("missing/folder/out.srt")};
    model->saveSubtitles();
    shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Couldn't save subtitles");
    EXPECT_FALSE(shown->detail.isEmpty());
}

TEST_F(MediaActions, MusicAndBackgroundImagesComeFromTheChooser) {
    StudioSettings start;
    // Set so that the check below can show that choosing music keeps the volume.
    start.setMusicVolume(0.4);
    make(start);
    model->chooseMusic();
    model->chooseBackgroundImage();
    EXPECT_EQ(model->settings(), start) << "cancelled choosers change nothing";
    EXPECT_FALSE(model->savePending());
    ASSERT_EQ(chooser.opens.size(), 2u);
    EXPECT_EQ(chooser.opens[0].message,
              "Choose a song or loop. It plays under the recording and repeats to fit.");
    EXPECT_TRUE(chooser.opens[1].message.isEmpty());

    // Answers are used in order: the first goes to the music chooser, the second to the background
    // one.
    chooser.answers = {QString("/music/loop.m4a"), QString("/pictures/sky.png")};
    model->chooseMusic();
    model->chooseBackgroundImage();
    EXPECT_EQ(model->settings().musicPath(), "/music/loop.m4a");
    EXPECT_EQ(model->settings().musicVolume(), 0.4);
    // Starts from the old background so that the comparison proves only the fill was replaced.
    BackgroundStyle expected = start.background();
    expected.fill = BackgroundStyle::Fill::image("/pictures/sky.png");
    EXPECT_EQ(model->settings().background(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilds.empty(); }, 5000));
    EXPECT_EQ(rebuilds, std::vector<bool>{true}) << "new music builds the movie again";
}

// The engine the application uses: recognition needs no permission here, a recording
// without sound is refused with the transcription's own message, and cleaning up a
// recording without audio tracks has nothing to do.
TEST(OnDeviceMediaEngine, TellsWhatItCannotDo) {
    QTemporaryDir folder;
    const QString movie = SpeechFixtures::silentMovie(folder.filePath("quiet.mp4"));
    ASSERT_FALSE(movie.isEmpty());
    // Declared before the engine, which is given a reference to it, so it is destroyed after the
    // engine.
    const std::unique_ptr<SpeechEngine> speech = SpeechEngine::create();
    OnDeviceMediaEngine engine(*speech);
    EXPECT_TRUE(engine.authorize().result());

    QFuture<QList<Captions::Word>> words = engine.timedWords(movie);
    try {
        // The future holds the failure and throws it again here, in the waiting thread.
        // ADD_FAILURE throws nothing, so reaching it can't be mistaken for the expected error.
        words.waitForFinished();
        ADD_FAILURE() << "a recording without sound was transcribed";
    } catch (...) {
        EXPECT_EQ(failureMessage(std::current_exception()), Transcription::noSoundMessage());
    }
    QFuture<void> cleaned = engine.cleanUpVoice(movie);
    EXPECT_NO_THROW(cleaned.waitForFinished());
    // Waiting on a cancelled future throws nothing, so this check is needed to tell real
    // completion from an abandoned clean-up.
    EXPECT_FALSE(cleaned.isCanceled());
}
