// The Studio window's Export, Save As, Copy and Copy Frame on a real (small) recording: the
// names, the reservation of a name by two exports in one second, the subtitle file, the
// clipboard, and what each tells the user.
#include "studio/window/StudioExportActions.h"
#include "StudioModelFixture.h"
#include "core/Defaults.h"
#include "export/ImageExport.h"
#include "export/MediaExport.h"
#include "platform/media/MediaProbeCache.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/CaptionCue.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioPlayer.h"
#include "support/PixelMatch.h"
#include "support/TestLogLines.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A fixed clock for the exports. As names go down to the second, two exports at this time always
// compete for the same name.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(9, 5, 7));
const QString kMovieName = "Studio Recording 2026-03-04 at 09.05.07";

// A 2 s synthetic recording, written once for the whole run.
const QString& recording() {
    // Declared before `path`, whose initializer writes into it. Both are static, so the folder and
    // its movie last until the process ends.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString p = folder.filePath("synthetic.mp4");
        VideoSelfTest::writeSynthetic(p, 2, 30, QSize(320, 180));
        return p;
    }();
    return path;
}

class StudioExportActionsTest : public StudioModelTest {
protected:
    // The base class goes first because `dir` and `own` come from it. The save folder is only
    // named here, not created. The clipboard is emptied so that a copy made by an earlier test
    // can't satisfy this one.
    void SetUp() override {
        StudioModelTest::SetUp();
        folder = dir.filePath("exports");
        own.defaults->setString("saveDirectory", folder);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // A window's export runs to its end.
        QThreadPool::globalInstance()->waitForDone();
        pump(50);
    }

    // A small project on a copy of the recording, with captions and subtitles asked for,
    // its movie in a paused player.
    StudioExportActions& open(int resolution = 180) {
        // A copy, since some tests delete their source and the shared recording must survive.
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // reference can't do.
        EXPECT_TRUE(QFile::copy(recording(), source()));
        StudioSettings project = StudioSettings::newProject(*own.defaults);
        project.setResolution(resolution);
        project.setCaptions({CaptionCue{QUuid::createUuid(), 0.2, 1.0, "Hello there"}});
        project.setSaveSubtitles(true);
        // Creates the model that the renderer and the actions below depend on; the 2 is the length
        // in seconds of the synthetic recording.
        make(project, 2);
        player = std::make_unique<StudioPlayer>(false);
        MediaProbeCache probes;
        auto built = std::make_shared<const StudioComposer::Result>(
            StudioComposer::build(source(), project, 2, {}, std::nullopt, probes));
        const std::shared_ptr<const StudioRenderer> renderer = model->makeRenderer().result();
        // The player gets the same kind of frame plan as an export, from the composition and the
        // model's renderer, so the Copy Frame test can compare its image with one drawn from
        // `player->item()`.
        player->replaceItem(
            std::make_shared<const StudioFramePlan>(StudioExport::composition(built, renderer)));
        EXPECT_TRUE(player->waitForFrame());
        actions = std::make_unique<StudioExportActions>(*model, *player, chooser);
        // Replaced before any export starts, so that the file names are known in advance.
        actions->services.now = [] { return kWhen; };
        return *actions;
    }

    // The HUD messages since `from`, titles only.
    QStringList titlesFrom(qsizetype from) const { return TestLogLines::hudTitles(from); }

    QString folder;
    std::unique_ptr<StudioPlayer> player;
    // Declared after `player`, so it is destroyed first and never outlives the player it was built
    // on.
    std::unique_ptr<StudioExportActions> actions;
};

TEST(StudioExportText, NamesLabelsAndElapsedTimes) {
    EXPECT_EQ(StudioExportActions::baseName(false, kWhen), kMovieName);
    EXPECT_EQ(StudioExportActions::baseName(true, kWhen), "Studio GIF 2026-03-04 at 09.05.07");

    // The number is the project's resolution setting with a "p" added, not a measured canvas size;
    // the ratio comes from the format.
    const std::vector<std::tuple<StudioFormat, qint64, QString>> details{
        {StudioFormat::landscape, 1080, "Landscape 16:9  \u00B7  1080p"},
        {StudioFormat::square, 720, "Square 1:1  \u00B7  720p"},
        {StudioFormat::vertical, 1080, "Vertical 9:16  \u00B7  1080p"},
        {StudioFormat::original, 2160, "Original  \u00B7  2160p"},
    };
    for (const auto& [format, resolution, text] : details)
        EXPECT_EQ(StudioExportActions::progressDetail(format, resolution), text);

    // Halves round up: 2.5 s reads as 3 and 0.5 s as 1, while 2.4 s stays 2. Past a minute the
    // text still counts in seconds.
    const std::vector<std::pair<double, QString>> elapsed{{2.4, "Exported in 2s"},
                                                          {2.5, "Exported in 3s"},
                                                          {0.2, "Exported in 0s"},
                                                          {0.5, "Exported in 1s"},
                                                          {61.49, "Exported in 61s"}};
    for (const auto& [seconds, title] : elapsed)
        EXPECT_EQ(StudioExportActions::elapsedTitle(seconds), title) << seconds;

    // Only the last suffix is replaced, so a dot inside the name stays. A name without a suffix
    // gets .srt added.
    EXPECT_EQ(StudioExportActions::subtitlesFileFor("/a/Studio Recording.final.mp4"),
              "/a/Studio Recording.final.srt");
    EXPECT_EQ(StudioExportActions::subtitlesFileFor("/a/movie"), "/a/movie.srt");
}

TEST_F(StudioExportActionsTest, TwoExportsInOneSecondGetTwoNamesWithSubtitlesBeside) {
    StudioExportActions& a = open();
    // Playing first, so that the pause made by the export can be observed.
    player->play();
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    a.exportMovie(false, false);
    EXPECT_TRUE(model->exporting());
    EXPECT_FALSE(player->isPlaying()) << "an export pauses the player";
    std::optional<ShownHud> progress = lastHud();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->title, "Exporting\u2026");
    // The 180 comes from the default of `open`, and Landscape is the format a new project starts
    // with.
    EXPECT_EQ(progress->detail, "Landscape 16:9  \u00B7  180p");
    EXPECT_EQ(progress->symbol, "film");
    EXPECT_EQ(progress->duration, 600);

    // A second Export while the first runs changes nothing and says nothing.
    const qsizetype shown = hudTitles().size();
    a.exportMovie(false, false);
    a.exportMovie(false, true);
    EXPECT_EQ(hudTitles().size(), shown);

    // Waiting runs the event loop, which delivers the end of the export to this thread. The 60 s
    // are an upper limit; the wait ends with the signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_FALSE(model->exporting());
    const QString first = QDir(folder).filePath(kMovieName + ".mp4");
    ASSERT_TRUE(QFileInfo(first).size() > 0);
    const std::optional<ShownHud> outcome = lastHud();
    ASSERT_TRUE(outcome);
    // How long the encoding takes depends on the machine, so only the form of the title is
    // checked.
    EXPECT_TRUE(QRegularExpression("^Exported in \\d+s$").match(outcome->title).hasMatch())
        << outcome->title.toStdString();
    EXPECT_EQ(outcome->detail,
              kMovieName + ".mp4 + subtitles  \u00B7  " + MediaExport::fileSizeString(first));
    EXPECT_EQ(outcome->symbol, "film");
    EXPECT_EQ(outcome->duration, 1.6);
    QFile srt(QDir(folder).filePath(kMovieName + ".srt"));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(srt.readAll().contains("Hello there"));

    // The same second again: the plain name is taken.
    a.exportMovie(false, false);
    // The first movie now holds the plain name, so this export moves on to "(2)", and its subtitle
    // file follows the movie's new name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 60000));
    EXPECT_GT(QFileInfo(QDir(folder).filePath(kMovieName + " (2).mp4")).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(kMovieName + " (2).srt")));
    // Two movies and two subtitle files, with nothing else visible left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

TEST_F(StudioExportActionsTest, TwoWindowsExportingInOneSecondBothFinishUnderTheirOwnNames) {
    StudioExportActions& a = open();
    // A second window on another recording.
    const QString other = dir.filePath("other.mp4");
    ASSERT_TRUE(QFile::copy(recording(), other));
    // Taken from the first model, so both windows export the same project and compete for movie
    // and subtitle names alike.
    StudioSettings project = model->settings();
    StudioModel::Recording second{other, 2, QSizeF(320, 180), 30, nullptr, false};
    StudioModel otherModel(second, project, media, chooser, *own.defaults, own.pictures,
                           own.windows);
    // This player never gets a movie: an export works from the model and needs no item in the
    // player.
    StudioPlayer otherPlayer(false);
    StudioExportActions b(otherModel, otherPlayer, chooser);
    b.services.now = [] { return kWhen; }; // the same second as the first window

    QSignalSpy doneA(&a, &StudioExportActions::exportFinished);
    QSignalSpy doneB(&b, &StudioExportActions::exportFinished);
    // The second export starts before the first has finished its movie. The name must therefore be
    // taken at the start of an export, not when the file is complete.
    a.exportMovie(false, false);
    b.exportMovie(false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneA.count() == 1 && doneB.count() == 1; }, 60000));
    const QStringList titles = hudTitles();
    EXPECT_FALSE(titles.contains("Export failed")) << titles.join(", ").toStdString();
    QStringList movies = QDir(folder).entryList({"*.mp4"}, QDir::Files, QDir::Name);
    // In a sort by name the space in " (2).mp4" comes before the dot in ".mp4", so the second name
    // is listed first.
    EXPECT_EQ(movies, QStringList({kMovieName + " (2).mp4", kMovieName + ".mp4"}));
    for (const QString& movie : movies)
        EXPECT_GT(QFileInfo(QDir(folder).filePath(movie)).size(), 1000) << movie.toStdString();
}

TEST_F(StudioExportActionsTest, AGifWithSubtitlesOnWritesNoSubtitleFile) {
    StudioExportActions& a = open();
    // `open` has switched subtitles on, so it is the GIF format alone that keeps the .srt file
    // away.
    model->setExportGIF(true);
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    a.exportMovie(false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    const QString gif = "Studio GIF 2026-03-04 at 09.05.07.gif";
    // The whole list is compared, so a stray subtitle file would fail here whatever its name. The
    // detail below must not mention subtitles either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{gif});
    const std::optional<ShownHud> outcome = lastHud();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->detail,
              gif + "  \u00B7  " + MediaExport::fileSizeString(QDir(folder).filePath(gif)));
}

TEST_F(StudioExportActionsTest, ASubtitleFileThatCannotBeWrittenIsReported) {
    StudioExportActions& a = open();
    // A folder holds the subtitle file's name.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(kMovieName + ".srt")));
    // Marks the end of the log, so that `titlesFrom` later returns just the messages of this
    // export.
    const qsizetype from = TestLogLines::read().size();
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    a.exportMovie(false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    const std::optional<ShownHud> outcome = lastHud();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->title.startsWith("Exported in "));
    EXPECT_FALSE(outcome->detail.contains("subtitles")) << outcome->detail.toStdString();
    // The warning may come after `exportFinished`, so it gets a wait of its own. The outcome is
    // read before it, while it is still the last message.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titlesFrom(from).contains("Couldn't save subtitles"); }, 5000));
    const std::optional<ShownHud> warning = lastHud();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->title, "Couldn't save subtitles");
    EXPECT_FALSE(warning->detail.isEmpty());
    EXPECT_EQ(warning->symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(warning->duration, 2.5);
    // The exact list fixes the order too: the success is told first and then replaced by the
    // warning, with no third outcome.
    EXPECT_EQ(titlesFrom(from),
              QStringList({"Exporting\u2026", outcome->title, "Couldn't save subtitles"}));
}

TEST_F(StudioExportActionsTest, CopyLeavesOneFileUrlOnTheClipboardAndNoSubtitles) {
    StudioExportActions& a = open();
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    // Both flags are set to show which one wins; the empty `chooser.saves` below proves that no
    // dialog was asked for.
    a.exportMovie(true, true); // Copy wins over Save As: no chooser
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_TRUE(chooser.saves.empty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 1);
    const QString file = data->urls().first().toLocalFile();
    // A copied movie goes to the drag folder, not the save folder, since the clipboard holds only
    // a URL and the file has to stay there until it is pasted.
    EXPECT_EQ(QFileInfo(file).absolutePath(),
              QFileInfo(ImageExport::dragFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(file).fileName(), kMovieName + ".mp4");
    EXPECT_GT(QFileInfo(file).size(), 1000);
    // Readable and writable by the owner alone. Qt reports the current user's rights beside the
    // owner's, hence two pairs of flags for one mode.
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The extra format is the one GNOME's file manager uses for copied files, next to the plain
    // URL list.
    EXPECT_TRUE(data->hasFormat("x-special/gnome-copied-files"));
    EXPECT_TRUE(QDir(ImageExport::dragFolder()).entryList({"*.srt"}, QDir::Files).isEmpty());
    // The save folder may be missing altogether, as SetUp only names it; if it exists it must be
    // empty.
    EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty());
    const std::optional<ShownHud> outcome = lastHud();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->title, "Copied video file");
    EXPECT_EQ(outcome->detail, MediaExport::fileSizeString(file));
    // The file lies outside the export folder of this test. With the clock fixed, one left behind
    // could hold the plain name that the next run expects.
    QFile::remove(file);
}

TEST_F(StudioExportActionsTest, SaveAsWritesWhereTheUserChoseAndCancelLeavesPlaybackAlone) {
    StudioExportActions& a = open();
    // Cancelled: nothing happens, and a playing player plays on.
    player->play();
    // No answer has been queued, so the chooser acts as cancelled, yet it records what it was
    // asked: folder, suggested name and filter.
    a.exportMovie(true, false);
    ASSERT_EQ(chooser.saves.size(), 1u);
    EXPECT_EQ(chooser.saves[0].folder, folder);
    EXPECT_EQ(chooser.saves[0].fileName, kMovieName + ".mp4");
    EXPECT_EQ(chooser.saves[0].filter, "MPEG-4 movie (*.mp4)");
    // The player is paused only once a destination is known, so a cancelled dialog doesn't
    // interrupt playback.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(model->exporting());
    EXPECT_TRUE(hudTitles().isEmpty());

    // Onto the recording or its project: refused before anything is written.
    const QByteArray before = [&] {
        // The bytes are kept for the comparison after the loop, which shows that the refused
        // export didn't touch the recording.
        QFile f(source());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Either file would be destroyed by writing a movie over it: the recording is the input of the
    // export, and the project file holds its edits.
    for (const QString& kept : {source(), projectFile()}) {
        chooser.answers.push_back(kept);
        a.exportMovie(true, false);
        const std::optional<ShownHud> refused = lastHud();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->title, "Export failed");
        EXPECT_TRUE(
            refused->detail.startsWith("Choose another file: " + QFileInfo(kept).fileName()))
            << refused->detail.toStdString();
        EXPECT_FALSE(model->exporting());
    }
    QFile after(source());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // A name the user picked elsewhere.
    const QString chosen = dir.filePath("picked/My talk.mp4");
    // The chosen folder is made by the test, as a user can only pick one that exists.
    QDir().mkpath(dir.filePath("picked"));
    chooser.answers.push_back(chosen);
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    a.exportMovie(true, false);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_GT(QFileInfo(chosen).size(), 1000);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("picked/My talk.srt")));
    // The 24 characters end just after "subtitles ", before the separator and the file size, which
    // varies.
    EXPECT_EQ(lastHud()->detail.left(24), "My talk.mp4 + subtitles ");
}

TEST_F(StudioExportActionsTest, AFailedExportRemovesItsReservationAndSaysWhy) {
    StudioExportActions& a = open();
    // The recording goes away after the player and the model are set up, so the export starts
    // normally and fails when it needs the source.
    ASSERT_TRUE(QFile::remove(source()));
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    a.exportMovie(false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    const std::optional<ShownHud> outcome = lastHud();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->title, "Export failed");
    EXPECT_FALSE(outcome->detail.isEmpty());
    EXPECT_EQ(outcome->duration, 2.5);
    EXPECT_FALSE(model->exporting());
    // Hidden files are listed as well, because the encoder's unfinished movie has a name that
    // starts with a dot.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// An export stopped on its way (as quitting stops it) leaves nothing in the save folder, no
// reservation and no temporary file, and tells nothing.
TEST_F(StudioExportActionsTest, ACancelledExportLeavesNoFileAndSaysNothing) {
    StudioExportActions& a = open();
    QSignalSpy done(&a, &StudioExportActions::exportFinished);
    const qsizetype log = TestLogLines::read().size();
    a.exportMovie(false, false);
    // Cancelled before the event loop runs again. The signal still comes, so whoever waits for the
    // end of an export also hears of a cancelled one.
    a.cancelExport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    // The progress message is the only one: a cancelled export shows neither a success nor "Export
    // failed".
    EXPECT_EQ(titlesFrom(log), QStringList{"Exporting\u2026"});
    EXPECT_FALSE(model->exporting());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// At launch the save folder loses what exports cut short by the end of the process left:
// the hidden movie an encoder was writing and the empty file that reserved its name. Any
// other file stays, an export's finished movie too.
TEST(StudioExportText, LeftoversOfCutShortExportsAreSweptAndNothingElse) {
    QTemporaryDir dir;
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Both kinds of leftovers, for movie and GIF: a hidden name made of the export's name and a
    // six-character suffix, and the plain name, with or without a number.
    const QStringList gone{".Studio Recording 2026-03-04 at 09.05.07.mp4.Ab12Cd",
                           "Studio Recording 2026-03-04 at 09.05.07.mp4",
                           "Studio GIF 2026-03-04 at 09.05.07 (2).gif",
                           ".Studio GIF 2026-03-04 at 09.05.07.gif.x1Y2z3"};
    // Each name misses one condition: the first has content, and the others don't have the form of
    // an export's name, be it the start, the date or the whole name.
    const QStringList kept{"Studio Recording 2026-03-04 at 09.05.08.mp4", "holiday.jpg",
                           ".bashrc.abcdef", ".Studio Recording notes.txt.abcdef",
                           "My Studio Recording 2026-03-04 at 09.05.07.mp4"};
    for (const QString& name : gone)
        put(name, name.startsWith('.') ? QByteArray(4096, 'm') : QByteArray());
    for (const QString& name : kept)
        put(name, name.endsWith(".08.mp4") ? QByteArray(4096, 'm') : QByteArray());
    StudioExportActions::sweepLeftovers(dir.path());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = kept;
    // Both lists are sorted the same way, as the order in which the folder lists its files doesn't
    // matter here.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(StudioExportActionsTest, CopyFrameCopiesTheShownFrameAtTheCanvasSize) {
    // The recording is 320 × 180, but the copied frame has the canvas size: 1080 in landscape 16:9
    // gives 1920 × 1080.
    StudioExportActions& a = open(1080);
    player->seek(1.0);
    ASSERT_TRUE(player->waitForFrame());
    QSignalSpy copied(&a, &StudioExportActions::frameCopyFinished);
    a.copyFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.count() == 1; }, 20000));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasFormat("image/png"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    EXPECT_EQ(png.size(), QSize(1920, 1080));
    const std::shared_ptr<const StudioFramePlan>& plan = player->item();
    // The expected image is drawn by a fresh source from the player's plan. Going through
    // `frameAt` and `frameSeconds` turns 1.0 s into the time of the frame that is shown there.
    const QImage expected = plan->makeSource()->frame(plan->frameSeconds(plan->frameAt(1.0)));
    // Both images are brought to the same pixel format, and a high likeness is asked for instead
    // of equality, as the conversions can round colour values.
    EXPECT_GE(PixelMatch::psnr(png.convertToFormat(QImage::Format_ARGB32),
                               expected.convertToFormat(QImage::Format_ARGB32)),
              50.0);
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Frame copied");
    EXPECT_EQ(shown->detail, "1920 \u00D7 1080");
    EXPECT_EQ(shown->symbol, "photo");
    EXPECT_DOUBLE_EQ(TestLogLines::read("studio-frame-copied").last().value("time").toDouble(),
                     1.0);

    // A frame that cannot be drawn is told.
    ASSERT_TRUE(QFile::remove(source()));
    a.copyFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.count() == 2; }, 20000));
    EXPECT_EQ(lastHud()->title, "Couldn't copy the frame");
}

TEST_F(StudioExportActionsTest, CopyFrameWithoutAMovieDoesNothing) {
    // Called for the model alone; the actions it returns are not used.
    open();
    StudioPlayer empty(false);
    StudioExportActions b(*model, empty, chooser);
    b.copyFrame();
    // Leaves time for a late message, since a check straight after the call would miss one that
    // arrives through the event loop.
    pump(200);
    EXPECT_TRUE(hudTitles().isEmpty());
}

} // namespace
