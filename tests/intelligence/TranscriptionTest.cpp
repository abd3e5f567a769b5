// "Transcribe and Summarize" on library recordings made in the test (flite speech muxed
// with a test pattern): the stored transcript, summary and title, the Transcript window,
// and every road that ends early with its message.
#include "intelligence/Transcription.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/AppActivation.h"
#include "design/HUD.h"
#include "design/HUDView.h"
#include "design/WindowKeeper.h"
#include "history/HistoryFixture.h"
#include "intelligence/AIError.h"
#include "intelligence/AIService.h"
#include "intelligence/FakeModelServer.h"
#include "intelligence/TranscriptView.h"
#include "intelligence/TranscriptWindowController.h"
#include "platform/ai/LanguageModel.h"
#include "support/SpeechFixtures.h"
#include "support/TestLogLines.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {

// The HUD titles that end a run. transcribe() waits until the latest title is one of these, so a
// new ending has to be added here, or each run that shows it waits out the full timeout.
const QStringList kEndings = {"Transcript ready", "Transcription failed", "No speech found",
                              "This recording has no audio"};

// An engine that "hears" a fixed text, for transcripts no short recording would give.
class CannedSpeechEngine final : public SpeechEngine {
public:
    explicit CannedSpeechEngine(QString text)
        : text_(std::move(text)) {}
    // Takes any locale, so the outcome of a test does not hang on the language of the machine.
    bool supports(const QLocale&) const override { return true; }
    bool isAvailable() const override { return true; }
    SpeechTranscript transcribeFile(const QString&) override { return transcript(); }
    SpeechTranscript transcribeSamples(const int16_t*, size_t) override { return transcript(); }

private:
    // Lays the words end to end, 0.3 s each: the first runs from 0 to 0.3, the second from 0.3 to
    // 0.6. The text itself is passed on unchanged, so tests can compare it exactly.
    SpeechTranscript transcript() const {
        SpeechTranscript t{text_, {}};
        double at = 0;
        for (const QString& word : text_.split(' ', Qt::SkipEmptyParts)) {
            t.words.push_back({word, at, at + 0.3});
            at += 0.3;
        }
        return t;
    }
    QString text_;
};

// A test seeds an item, runs the command with transcribe() and compares stored() with the item it
// began with. The media files are made once for the whole suite and only copied from; settings,
// model client, speech engine and window keeper are new for each test.
class TranscriptionTest : public HistoryFixture {
protected:
    // The files differ in how far a run gets: "silence.mp4" has a sound track with nothing to
    // hear, "blip.mp4" a tenth of a second of tone, and "mute.mp4" and the GIF no sound at all.
    static void SetUpTestSuite() {
        fixtures = new QTemporaryDir;
        const QString words =
            SpeechFixtures::speech(fixtures->filePath("words.wav"), "hello world this is a test");
        SpeechFixtures::movie(fixtures->filePath("speech.mp4"), words);
        SpeechFixtures::movie(fixtures->filePath("silence.mp4"), "lavfi:anullsrc=d=2");
        SpeechFixtures::movie(fixtures->filePath("blip.mp4"), "lavfi:sine=d=0.1", 1.0);
        SpeechFixtures::silentMovie(fixtures->filePath("mute.mp4"));
        SpeechFixtures::gif(fixtures->filePath("speech.gif"));
    }
    // Deleting the QTemporaryDir also removes the files in it.
    static void TearDownTestSuite() { delete fixtures; }

    void SetUp() override {
        HistoryFixture::SetUp();
        open();
        // A fatal failure in SetUp skips the test body, so missing fixtures are reported once and
        // clearly instead of as a row of odd failures later.
        ASSERT_TRUE(QFile::exists(fixtures->filePath("speech.mp4"))) << "fixtures not made";
    }
    void TearDown() override {
        // A copy: each close takes its window out of the list.
        const QList<TranscriptWindowController*> windows = keeper.all<TranscriptWindowController>();
        for (TranscriptWindowController* c : windows)
            c->view().close();
        // The default locale belongs to the whole process; without this, the German one set by a
        // test would leak into those after it.
        QLocale::setDefault(localeBefore);
    }

    // Copies fixture files into the library folder and inserts a recording item for the
    // first (the item's file); `source` becomes its source file.
    HistoryItem seed(const QString& fixture, std::optional<QString> title = std::nullopt,
                     CaptureKind kind = CaptureKind::recording,
                     std::optional<QString> source = std::nullopt) {
        HistoryItem it = HistoryFixture::item(copyIn(fixture), kind, 0);
        it.date = QDateTime::currentDateTimeUtc();
        it.pixelWidth = 160;
        it.pixelHeight = 120;
        it.title = title;
        if (source)
            it.sourceFileName = copyIn(*source);
        // The item is complete before it is inserted, and the same value is returned. Tests rely
        // on this: stored(item) == item later proves that a run changed nothing.
        store->insert(it);
        return it;
    }

    // A new name for each copy lets one fixture be seeded several times into the same library,
    // since QFile::copy refuses to overwrite. The suffix is kept, and the result is a bare file
    // name, so callers that need a path put the folder in front.
    QString copyIn(const QString& fixture) {
        const QString name =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + "." + QFileInfo(fixture).suffix();
        // Not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(QFile::copy(fixtures->filePath(fixture), folder + "/" + name));
        return name;
    }

    // Runs the command on the item and gives the HUD titles it showed, up to its last.
    QStringList transcribe(const HistoryItem& item) { return transcribe(item, *speech); }
    QStringList transcribe(const HistoryItem& item, SpeechEngine& engine) {
        // The log keeps growing across runs. Its length is noted before the start, so that an
        // ending shown by an earlier run is not taken for this one's.
        const qsizetype from = TestLogLines::read().size();
        Transcription::transcribeAndSummarize(item, *store, engine, model(), keeper);
        // qWaitFor keeps the event loop turning, so work that reports back to this thread can
        // finish. On a timeout the test goes on with the titles seen so far, which the failure
        // message lists.
        const bool ended = QTest::qWaitFor(
            [&] {
                const QStringList titles = TestLogLines::hudTitles(from);
                return !titles.isEmpty() && kEndings.contains(titles.last());
            },
            60000);
        EXPECT_TRUE(ended) << TestLogLines::hudTitles(from).join(" | ").toStdString();
        return TestLogLines::hudTitles(from);
    }

    // Asks the store again, as the item passed in is a copy from before the run.
    HistoryItem stored(const HistoryItem& item) const { return store->item(item.id).value(); }

    // Empty when no HUD is up or the panel is of another type, so a comparison fails rather than
    // crashes. Call it right after transcribe(), while the last message is still the current one.
    static QString hudDetail() {
        auto* view = dynamic_cast<HUDView*>(HUD::currentPanel());
        return view ? view->displayedDetail() : QString();
    }

    // Starts the canned server and makes it the configured, checked model.
    void useServer(const FakeModelServer& server) {
        ASSERT_TRUE(server.started());
        // The address has to be in the settings before the check, which is made through the same
        // client and settings that transcribe() uses later.
        settings->setString(IntelligencePrefs::modelServer.key(), server.address());
        QFuture<bool> available = model().checkAvailability();
        // Waits with the event loop running; result() on an unfinished future would block this
        // thread instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return available.isFinished(); }, 15000));
        ASSERT_TRUE(available.result());
    }

    // Needs at least one open window, as last() on an empty list is not allowed. Use it after a
    // run that ended in "Transcript ready".
    TranscriptView& lastWindow() { return keeper.all<TranscriptWindowController>().last()->view(); }

    // The model client and the defaults naming its server, the test's own.
    AIService::Model model() { return AIService::Model{*client, *settings}; }

    // Shared by all tests of the suite, so tests must not change the files made in
    // SetUpTestSuite().
    static inline QTemporaryDir* fixtures = nullptr;
    // A default-constructed QLocale takes the default locale of that moment, which is before the
    // test body can change it.
    const QLocale localeBefore;
    const std::unique_ptr<Defaults> settings = Defaults::inMemory();
    // The test's own keeper of the Transcript windows.
    WindowKeeper keeper;
    const std::unique_ptr<LanguageModel> client = LanguageModel::create();
    const std::unique_ptr<SpeechEngine> speech = SpeechEngine::create();
};

TEST_F(TranscriptionTest, SpeechIsStoredAndShownWithoutASummaryWhenNoModelIsSetUp) {
    const HistoryItem item = seed("speech.mp4");
    // Taken before the run, so that the search for "window-opened" below sees only new lines.
    const qsizetype logStart = TestLogLines::read().size();
    const int windowsBefore = AppActivation::count();
    EXPECT_EQ(transcribe(item),
              QStringList({"Transcribing on this computer…", "Transcript ready"}));

    const HistoryItem after = stored(item);
    ASSERT_TRUE(after.transcript);
    // One word is enough: the recogniser's exact wording is not what this test is about.
    EXPECT_TRUE(after.transcript->contains("test")) << after.transcript->toStdString();
    EXPECT_EQ(after.summary, std::nullopt);
    EXPECT_EQ(after.title, std::nullopt);
    // The index on disk has it too.
    EXPECT_TRUE(readFile("index.json").contains(after.transcript->toUtf8()));

    ASSERT_EQ(keeper.all<TranscriptWindowController>().size(), 1);
    TranscriptView& view = lastWindow();
    EXPECT_EQ(view.windowTitle(), "Transcript");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.size(), QSize(520, 560));
    EXPECT_EQ(AppActivation::count(), windowsBefore + 1);
    EXPECT_EQ(view.transcriptLabel()->text(), *after.transcript);
    EXPECT_EQ(view.transcriptLabel()->textFormat(), Qt::PlainText);
    // Without a summary, its label and its copy button are not merely hidden but absent, so
    // callers must expect null from both.
    EXPECT_EQ(view.summaryLabel(), nullptr);
    EXPECT_EQ(view.copySummaryButton(), nullptr);
    const QList<QJsonObject> lines = TestLogLines::read().mid(logStart);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QJsonObject& line) {
        return line.value("event").toString() == "window-opened" &&
               line.value("window").toString() == "transcript";
    }));

    // Puts a different text on the clipboard first, so that a button that does nothing cannot
    // pass.
    QGuiApplication::clipboard()->setText("something else");
    view.copyTranscriptButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *after.transcript);

    view.close();
    EXPECT_TRUE(keeper.all<TranscriptWindowController>().isEmpty());
    EXPECT_EQ(AppActivation::count(), windowsBefore);
}

TEST_F(TranscriptionTest, WithTheModelTheSummaryIsStoredAndNamesAnUntitledItem) {
    FakeModelServer server;
    useServer(server);
    const HistoryItem untitled = seed("speech.mp4");
    EXPECT_EQ(transcribe(untitled),
              QStringList({"Transcribing on this computer…", "Summarizing…", "Transcript ready"}));
    const QString summary =
        "Hello World Test\n- Greets the world\n- Says this is a test\n- Ends there";
    // The first line of the reply also becomes the title, yet it stays in the stored summary.
    EXPECT_EQ(stored(untitled).summary, summary);
    EXPECT_EQ(stored(untitled).title, "Hello World Test");
    EXPECT_TRUE(stored(untitled).transcript);

    // The model got the instruction and the transcript.
    const QJsonObject sent = QJsonDocument::fromJson(server.log().trimmed()).object();
    EXPECT_EQ(sent["messages"][0]["content"].toString(), Transcription::summaryInstructions());
    EXPECT_EQ(sent["messages"][1]["content"].toString(), *stored(untitled).transcript);

    TranscriptView& view = lastWindow();
    ASSERT_NE(view.summaryLabel(), nullptr);
    EXPECT_EQ(view.summaryLabel()->text(), summary);
    EXPECT_EQ(view.summaryLabel()->textFormat(), Qt::PlainText);
    ASSERT_NE(view.copySummaryButton(), nullptr);
    view.copySummaryButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), summary);

    // An item with a title keeps it; its summary is replaced.
    const HistoryItem titled = seed("speech.mp4", QString("Quarterly Demo"));
    // An old summary that differs from the model's reply, so that replacing it can be told from
    // leaving it alone.
    store->update(titled.id, [](HistoryItem& it) { it.summary = "old"; });
    EXPECT_EQ(transcribe(titled).last(), "Transcript ready");
    EXPECT_EQ(stored(titled).title, "Quarterly Demo");
    EXPECT_EQ(stored(titled).summary, summary);
    // The second run opened a window of its own and left the first one open.
    EXPECT_EQ(keeper.all<TranscriptWindowController>().size(), 2);
}

TEST_F(TranscriptionTest, OnlyTheFirst3500CharactersGoToTheModel) {
    FakeModelServer server;
    useServer(server);
    QString text;
    // Numbered words make the text differ from place to place, so a cut at the wrong spot cannot
    // go unnoticed. The loop stops at 5002 characters, and trimming the last space leaves 5001.
    for (int i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    text = text.trimmed();
    CannedSpeechEngine engine(text);
    const HistoryItem item = seed("speech.mp4");
    EXPECT_EQ(transcribe(item, engine).last(), "Transcript ready");

    const QJsonObject sent = QJsonDocument::fromJson(server.log().trimmed()).object();
    // The cut counts characters and ignores word ends: word0 to word450 with their spaces take
    // 3498, so the text sent ends in the "wo" of word451.
    EXPECT_EQ(sent["messages"][1]["content"].toString(), text.left(3500));
    // The whole transcript is stored and shown.
    EXPECT_EQ(stored(item).transcript, text);
    EXPECT_EQ(lastWindow().transcriptLabel()->text(), text);
}

// The canned reply to this transcript opens with "Title:" and nothing after it. Such a line must
// not become the item's name, while the summary keeps the reply as it came.
TEST_F(TranscriptionTest, ABareTitleLineSetsNoTitle) {
    FakeModelServer server;
    useServer(server);
    CannedSpeechEngine engine("a title on a line of its own");
    const HistoryItem item = seed("speech.mp4");
    EXPECT_EQ(transcribe(item, engine).last(), "Transcript ready");
    EXPECT_EQ(stored(item).summary,
              "Title:\n- Puts the title word alone\n- Gives no title\n- Ends there");
    EXPECT_EQ(stored(item).title, std::nullopt);
}

TEST_F(TranscriptionTest, AGifIsTranscribedFromItsSourceRecording) {
    // The GIF is the item's own file and the movie its source file. The same GIF without a source
    // ends with "This recording has no audio" in the next test.
    const HistoryItem item = seed("speech.gif", std::nullopt, CaptureKind::gif, "speech.mp4");
    EXPECT_EQ(transcribe(item).last(), "Transcript ready");
    ASSERT_TRUE(stored(item).transcript);
    EXPECT_TRUE(stored(item).transcript->contains("test"));
}

// The titles show where each run stops. Silence still has a sound track, so it reaches the engine
// and ends only when no words come back; the other two end before "Transcribing on this computer…"
// is shown.
TEST_F(TranscriptionTest, RunsThatEndEarlyTellWhyAndStoreNothing) {
    const struct {
        const char* fixture;
        QStringList titles;
        QString detail;
    } cases[] = {
        {"silence.mp4", {"Transcribing on this computer…", "No speech found"}, ""},
        {"mute.mp4",
         {"This recording has no audio"},
         "Turn on the microphone or computer audio when recording"},
        {"speech.gif", {"This recording has no audio"}, ""}, // no source: the GIF has no sound
    };
    for (const auto& c : cases) {
        const HistoryItem item = seed(c.fixture, std::nullopt, CaptureKind::recording);
        // Read after seeding, so the byte comparison below covers the run alone and would catch
        // even a rewrite that leaves this item equal.
        const QByteArray indexBefore = readFile("index.json");
        EXPECT_EQ(transcribe(item), c.titles) << c.fixture;
        // An empty detail in the table means "not checked", not that the HUD must show none.
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(hudDetail(), c.detail) << c.fixture;
        }
        EXPECT_EQ(stored(item), item) << c.fixture;
        EXPECT_EQ(readFile("index.json"), indexBefore) << c.fixture;
    }
    // None of these runs may leave a window behind, not even an empty one.
    EXPECT_TRUE(keeper.all<TranscriptWindowController>().isEmpty());
}

TEST_F(TranscriptionTest, ATenthOfASecondOfSoundIsNotEnough) {
    const QString blip = folder + "/" + copyIn("blip.mp4");
    // Calls the sound check by itself first, to see its exact message; the whole command follows
    // below.
    QFuture<void> check = Transcription::requireSound(blip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.isFinished(); }, 15000));
    QString message;
    try {
        // waitForFinished() rethrows the exception stored in the future. If nothing is thrown, the
        // message stays empty and the comparison below fails.
        check.waitForFinished();
    } catch (...) {
        message = failureMessage(std::current_exception());
    }
    EXPECT_EQ(message, Transcription::noSoundMessage());

    const HistoryItem item = seed("blip.mp4");
    // Too little sound counts as a failure, unlike silence of full length, which ends in "No
    // speech found".
    EXPECT_EQ(transcribe(item).last(), "Transcription failed");
    EXPECT_EQ(stored(item), item);

    // Longer sound passes.
    QFuture<void> speech = Transcription::requireSound(folder + "/" + copyIn("speech.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech.isFinished(); }, 15000));
    EXPECT_NO_THROW(speech.waitForFinished());
}

TEST_F(TranscriptionTest, AnotherLanguageFallsBackToTheEnginesDefault) {
    // A German UI: the engine knows no German, so its default language (English) hears the
    // English speech.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const HistoryItem item = seed("speech.mp4");
    EXPECT_EQ(transcribe(item).last(), "Transcript ready");
    EXPECT_TRUE(stored(item).transcript.value_or("").contains("test"))
        << stored(item).transcript.value_or("").toStdString();

    // An engine that knows neither that language nor a default one refuses.
    class NoLanguage final : public SpeechEngine {
    public:
        // Refuses every locale, so the fallback to a default language finds nothing either.
        bool supports(const QLocale&) const override { return false; }
        // Available all the same, so the refusal can only come from the language.
        bool isAvailable() const override { return true; }
        // Had the run got this far, the empty transcript would end it with "No speech found"
        // instead of the failure expected below.
        SpeechTranscript transcribeFile(const QString&) override { return {}; }
        SpeechTranscript transcribeSamples(const int16_t*, size_t) override { return {}; }
    } none;
    const HistoryItem other = seed("speech.mp4");
    EXPECT_EQ(transcribe(other, none).last(), "Transcription failed");
    EXPECT_EQ(hudDetail(), "Speech recognition isn't available for your language");
    EXPECT_EQ(stored(other), other);
}

TEST_F(TranscriptionTest, ARecordingThatCannotBeDecodedFailsWithTheReason) {
    // A movie whose FLAC sound has lost every frame's sync code: it opens and has an audio
    // track, but nothing in it decodes.
    ASSERT_TRUE(SpeechFixtures::run("ffmpeg", {"-hide_banner",
                                               "-loglevel",
                                               "error",
                                               "-nostdin",
                                               "-y",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "testsrc=size=160x120:rate=10:d=1",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "sine=d=1",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "ultrafast",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-c:a",
                                               "flac",
                                               fixtures->filePath("broken.mkv")}));
    QFile file(fixtures->filePath("broken.mkv"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // FF F8 is how a FLAC frame with a fixed block size begins. Two zero bytes take the place of
    // two, so the file keeps its length and the container's offsets still hold.
    bytes.replace("\xff\xf8", QByteArray(2, '\0'));
    // readAll() left the position at the end; without going back, the changed bytes would be
    // appended after the good ones.
    file.seek(0);
    file.write(bytes);
    // Closing flushes the bytes to disk, which has to happen before seed() copies the file.
    file.close();

    const HistoryItem item = seed("broken.mkv");
    // The first title shows that the file got past the check for a sound track, so the failure
    // comes from decoding.
    EXPECT_EQ(transcribe(item),
              QStringList({"Transcribing on this computer…", "Transcription failed"}));
    EXPECT_TRUE(hudDetail().startsWith("Could not decode the sound")) << hudDetail().toStdString();
    EXPECT_EQ(stored(item), item);
}

// Opens the windows directly, with no item or run behind them, since only their bookkeeping is
// tested.
TEST_F(TranscriptionTest, EachWindowClosesOnItsOwn) {
    TranscriptWindowController* first =
        TranscriptWindowController::open(keeper, "one", std::nullopt);
    TranscriptWindowController* second = TranscriptWindowController::open(keeper, "two", "summary");
    // Taken with both windows open, so closing one must lower it by exactly one.
    const int windows = AppActivation::count();
    ASSERT_EQ(keeper.all<TranscriptWindowController>().size(), 2);
    EXPECT_NE(second->view().copySummaryButton(), nullptr);
    first->view().close();
    // Compares the pointer as well as the count: the window left must be the second, not just any
    // one.
    EXPECT_EQ(keeper.all<TranscriptWindowController>(), QList<TranscriptWindowController*>{second});
    EXPECT_EQ(AppActivation::count(), windows - 1);
    // Markup from the recogniser or the model is shown as it is, never rendered.
    TranscriptWindowController* third = TranscriptWindowController::open(
        keeper, "<b>bold</b> <img src=\"/etc/hosts\">", std::nullopt);
    // With rich text, the label would treat the tags as markup and try to load the image. This
    // window stays open for TearDown to close.
    EXPECT_EQ(third->view().transcriptLabel()->textFormat(), Qt::PlainText);
}

// Needs no fixture, as the future has to be finished on return. That is asserted first, because
// result() would otherwise block until it is.
TEST(Transcription, NeedsNoPermission) {
    QFuture<bool> allowed = Transcription::authorize();
    ASSERT_TRUE(allowed.isFinished());
    EXPECT_TRUE(allowed.result());
}

} // namespace
