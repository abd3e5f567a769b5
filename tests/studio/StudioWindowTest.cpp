// The Studio window offscreen on the 4 s synthetic movie, without sound: opening, playing,
// the transport's edits reaching the preview, closing, and what opening reads.
#include "studio/window/StudioWindow.h"
#include "StudioModelFixture.h"
#include "StudioSampleEdits.h"
#include "design/AppActivation.h"
#include "media/MediaFixtures.h"
#include "platform/media/MediaProbeCache.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/SmartZoom.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/EffectAreaEditor.h"
#include "studio/window/StudioInspector.h"
#include "studio/window/StudioPlayer.h"
#include "studio/window/StudioPlayerView.h"
#include "studio/window/StudioRootView.h"
#include "studio/window/StudioTimeline.h"
#include "studio/window/StudioTransport.h"
#include "studio/window/StudioWindowController.h"
#include "support/PixelMatch.h"
#include "support/TestLogLines.h"
#include "support/WheelTurn.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QtConcurrent>
#include <cmath>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Probes like the application's cache, each after a pause: a composition build then lasts
// long enough for another change to arrive while it runs.
class SlowProbes : public MediaProbeSource {
public:
    // The pause in milliseconds comes before every probe, not once for the whole source.
    explicit SlowProbes(int ms)
        : ms_(ms) {}
    // Sleeps on whichever thread asks, then passes the path to its own cache. The pause comes
    // before the cache is consulted, so a remembered path costs as much as a new one and a rebuild
    // of the same movie is slow too.
    std::optional<MediaProbe> probe(const QString& path) override {
        QThread::msleep(ms_);
        return cache_.probe(path);
    }

private:
    int ms_;
    MediaProbeCache cache_;
};

// The synthetic movie, written once for the whole run.
const QString& syntheticMovie() {
    // The folder is a function-local static, so it and the file in it last until the process ends.
    // It is constructed before `path`, whose initializer writes into it. Tests work on copies,
    // because some of them rename the movie or put files beside it.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString p = folder.filePath("synthetic.mp4");
        VideoSelfTest::writeSynthetic(p, 4, 30, QSize(960, 540));
        return p;
    }();
    return path;
}

// A 40 s movie, as long as the sample project's recording, small and quick to write.
const QString& fortySecondMovie() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString p = folder.filePath("forty.mp4");
        // The length is cut to whole seconds for the writer. The sample edits are laid out on this
        // duration, so a shorter movie would leave some of them past its end.
        VideoSelfTest::writeSynthetic(p, int(StudioSampleEdits::kDuration), 30, QSize(160, 90));
        return p;
    }();
    return path;
}

// Compares the exact title and gives the first match, or null when there is none. The titles are
// the ones users see, so renaming a menu item breaks the tests that look it up here.
QAction* menuItem(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// A separator without text becomes "---", while one that carries text, as QMenu::addSection makes,
// is listed by that text. Section headings such as "Quick Edits" can therefore be told from plain
// lines.
QStringList menuTitles(QMenu* menu) {
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? (action->text().isEmpty() ? "---" : action->text())
                                         : action->text());
    return titles;
}

// Runs real Studio windows on files in a temporary library, with the media engine, file chooser
// and importer replaced by members of the fixture. A test opens a window through `services`, waits
// until it has settled, acts on the model, the player or the widgets, and reads the results there,
// in the project file or in the log. Most builds and saves finish later, so a check made straight
// after an edit sees the state before them.
class StudioWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // What the shell hands every open, as the test builds it.
        auto& s = services;
        // The register of open windows belongs to the fixture, so each test starts with none open
        // and can count its own.
        s.windows = &own.windows;
        s.media = [this]() -> StudioMediaEngine& { return media; };
        s.chooser = [this]() -> StudioFileChooser& { return chooser; };
        // Stands in for the library's import: it notes the path asked for, copies the file under
        // one fixed name and returns a future that is already finished. QFile::copy refuses an
        // existing target, so a second import in the same test would hand back the first copy.
        s.importForStudio = [this](const QString& path) {
            imported << path;
            const QString copy = dir.filePath("library/imported.mp4");
            QFile::copy(path, copy);
            return QtFuture::makeReadyFuture(std::optional<QString>(copy));
        };
        s.libraryFolder = [this] { return dir.filePath("library"); };
        // The flag is read when probes are asked for, not here in SetUp, so a test that wants slow
        // builds sets `slowBuilds` before it opens its window.
        s.probes = [this]() -> std::shared_ptr<MediaProbeSource> {
            if (slowBuilds)
                return std::make_shared<SlowProbes>(300);
            return std::make_shared<MediaProbeCache>();
        };
        s.sound = false;
        s.defaults = [this]() -> Defaults& { return *own.defaults; };
        s.pictures = [this] { return own.pictures; };
        // QFile::copy does not create folders, so the library has to exist before movie() or an
        // import puts a file there.
        QDir(dir.path()).mkpath("library");
        // The log runs on from test to test. Its length at this point lets hudTitles(hudFrom)
        // leave out the messages of earlier tests.
        hudFrom = TestLogLines::read().size();
    }

    // Closes what a test left open, including after a failed ASSERT, and then waits for the
    // controllers to leave the register. The order matters: closing can start a last save on the
    // thread pool, and the pool has to be idle before the members, the temporary folder among
    // them, are destroyed.
    void TearDown() override {
        for (StudioWindowController* c : own.windows.all<StudioWindowController>())
            c->window().close();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return own.windows.all<StudioWindowController>().isEmpty(); }));
        // Deleted controllers and their last saves.
        QTest::qWait(50);
        QThreadPool::globalInstance()->waitForDone();
    }

    // A copy of the test movie in the library folder, with what is given beside it.
    QString movie(const QString& name = "talk.mp4") {
        // A second call with the same name returns the copy that is already there, edits beside it
        // included. EXPECT is used since ASSERT returns without a value and so cannot stand in a
        // function that returns a string.
        const QString path = dir.filePath("library/" + name);
        if (!QFileInfo::exists(path))
            EXPECT_TRUE(QFile::copy(syntheticMovie(), path));
        return path;
    }

    // Opens `path` and waits until its first movie is built and shown.
    StudioWindowController* openAndWait(const QString& path) {
        // The open only starts here; the window appears in the register later. The wait looks for
        // the controller whose source equals `path` character for character, so callers pass the
        // library path itself. On a timeout the result is null, which is why callers assert it
        // before use.
        StudioWindowController::open(services, path);
        StudioWindowController* found = nullptr;
        const bool ok = QTest::qWaitFor(
            [&] {
                for (StudioWindowController* c : own.windows.all<StudioWindowController>())
                    if (c->model().source() == path)
                        found = c;
                return found && settled(*found);
            },
            20000);
        EXPECT_TRUE(ok) << "no Studio window on " << path.toStdString();
        return ok ? found : nullptr;
    }

    // Nothing waits: no save, no build, no frame, and the movie installed is the project's.
    static bool settled(StudioWindowController& c) {
        // No single flag is enough. Just after an edit, rebuilding() may still be false, but the
        // settings' key already differs from the key of the built movie. After a build, the
        // comparison with the player's item makes sure that the new composition has been installed
        // as well as made.
        return c.built() && !c.rebuilding() && !c.model().savePending() &&
               c.player().status() == StudioPlayer::Status::ready &&
               c.player().item()->composition == c.built() &&
               c.builtKey() == c.model().settings().compositionKey();
    }
    static bool waitSettled(StudioWindowController& c) {
        // The frame is asked for again on each turn of the outer wait, which runs the event loop
        // in between, so the player can go on delivering while the test waits.
        return QTest::qWaitFor([&] { return settled(c) && c.player().waitForFrame(0); }, 20000);
    }

    static StudioTransport& transport(StudioWindowController& c) {
        return *c.window().root()->transport();
    }

    // Declared first and therefore destroyed last: the other members go before the folder that
    // holds their files.
    QTemporaryDir dir;
    FakeMediaEngine media;
    FakeChooser chooser;
    TestDocumentServices own;
    // The paths handed to the importer, in the order they came. An empty list means that nothing
    // was copied into the library.
    QStringList imported;
    bool slowBuilds = false;
    qsizetype hudFrom = 0;
    // The functions in here capture the fixture itself, so they may be called only while the test
    // is alive. TearDown closes the windows for that reason too.
    StudioWindowController::Services services;
};

// Follows one session from opening to the saved file. The cut made at 1.0 s covers 1.0 to 2.5, so
// 1.5 s of the 4 s go and the output lasts 2.5 s. The label shows whole seconds, and 2.5 rounds up
// to 0:03.
TEST_F(StudioWindowTest, SpacePlaysACutShortensTheMovieAndClosingSavesIt) {
    const QString path = movie();
    StudioWindowController* c = openAndWait(path);
    ASSERT_TRUE(c);
    StudioWindow& window = c->window();
    EXPECT_EQ(window.windowTitle(), "Studio");
    // Key events reach the window's shortcuts only while it is active, so this has to come before
    // the first Space.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(TestLogLines::read("window-opened").last().value("window").toString(), "studio");

    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(c->player().isPlaying());
    const double start = c->model().outputTime();
    QTest::qWait(1000);
    // A full second passes but only half a second of progress is asked for, which leaves room for
    // the player to start up.
    EXPECT_GE(c->model().outputTime() - start, 0.5);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(c->player().isPlaying());

    c->seek(1.0);
    EXPECT_EQ(c->model().currentTime(), 1.0);
    EXPECT_EQ(transport(*c).totalLabel()->text(), "/ 0:04");
    EXPECT_TRUE(transport(*c).editedNote()->isHidden());
    QAction* cut = menuItem(transport(*c).addMenu(), "Cut");
    ASSERT_TRUE(cut);
    cut->trigger();
    // The label is read straight after the trigger, before the new movie can be awaited: the bar
    // follows the project's settings, while the built composition catches up after waitSettled.
    EXPECT_EQ(transport(*c).totalLabel()->text(), "/ 0:03");
    EXPECT_FALSE(transport(*c).editedNote()->isHidden());
    EXPECT_EQ(transport(*c).editedNote()->text(), "edited from 0:04");
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_DOUBLE_EQ(c->built()->timeline.outputDuration(), 2.5);

    // The cut is selected: Backspace would delete it. Closing saves the project.
    EXPECT_FALSE(transport(*c).deleteButton()->isHidden());
    window.close();
    EXPECT_TRUE(own.windows.all<StudioWindowController>().isEmpty());
    // Closing takes the controller out of the register at once, but the save finishes later in the
    // background. The file is therefore loaded again and again until the cut is in it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return StudioSettings::load(path).settings.clipEdits().size() == 1; }, 5000));
    const ClipEdit saved = StudioSettings::load(path).settings.clipEdits().first();
    EXPECT_EQ(saved.kind, ClipEdit::Kind::cut);
    EXPECT_DOUBLE_EQ(saved.start, 1.0);
    EXPECT_DOUBLE_EQ(saved.end, 2.5);
    EXPECT_EQ(TestLogLines::read("window-closed").last().value("window").toString(), "studio");
}

// Two changes overlap here: a cut that needs a new composition, and a padding change that arrives
// while that composition is being built. The preview has to end up with both, so neither the
// finished build nor the later settings may replace the other.
TEST_F(StudioWindowTest, ALookChangeWhileACutBuildsStillReachesThePreview) {
    slowBuilds = true;
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    c->seek(1.0);
    menuItem(transport(*c).addMenu(), "Cut")->trigger();
    // The cut's movie is being built when the slider moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->rebuilding() && !c->model().savePending(); }));
    // Settings are values: the test copies them, changes the copy and hands the whole back. The
    // cut is kept because the copy is taken after it was made.
    StudioSettings look = c->model().settings();
    BackgroundStyle background = look.background();
    background.padding += 50;
    look.setBackground(background);
    c->model().setSettings(look);
    ASSERT_TRUE(waitSettled(*c));

    const auto& item = c->player().item();
    // The cut removed 1.0 to 2.5, so the output's first second plays unchanged and output time 1.0
    // continues at source time 2.5.
    EXPECT_DOUBLE_EQ(item->composition->timeline.source(1.0), 2.5);
    EXPECT_EQ(item->renderer->settings().background().padding, background.padding);
    // seek() takes a time in the recording, not in the output. Going through the built timeline
    // turns output 1.0 into source 2.5, and the checks below expect the way back to give 1.0
    // again.
    c->seek(c->built()->timeline.source(1.0));
    ASSERT_TRUE(c->player().waitForFrame());
    EXPECT_DOUBLE_EQ(c->model().outputTime(), 1.0);
    EXPECT_DOUBLE_EQ(c->player().frameTime(), 1.0);
    // The expected picture comes from a fresh source made by the same item, scaled to the size the
    // player delivers. The two are scaled by different routes, so they are compared by likeness:
    // 40 dB allows a mean squared error of about 6.5 on the 0 to 255 scale.
    const QImage expected = item->makeSource()->frame(1.0).scaled(
        c->player().frame().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_GE(PixelMatch::psnr(c->player().frame(), expected), 40.0);
}

TEST_F(StudioWindowTest, AFailedBuildWarnsAndTheNextChangeTriesAgain) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    const QString hidden = c->model().source() + ".away";
    // With the file moved away the build has nothing to read, while the project, which still names
    // the old path, can be edited as before.
    ASSERT_TRUE(QFile::rename(c->model().source(), hidden));
    c->seek(1.0);
    menuItem(transport(*c).addMenu(), "Cut")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TestLogLines::hudTitles(hudFrom).contains("Couldn't update the preview"); }));
    // The cut is already in the project, but the composition stays at the full 4 s because its
    // build failed.
    EXPECT_EQ(c->built()->timeline.outputDuration(), 4) << "the player keeps what it had";

    // A look-only change builds the movie the project asks for.
    ASSERT_TRUE(QFile::rename(hidden, c->model().source()));
    StudioSettings look = c->model().settings();
    // Motion blur by itself does not alter the length. The 2.5 s below can only come from the
    // earlier cut, which shows that the failed build is tried again and not forgotten.
    look.setMotionBlur(0.9);
    c->model().setSettings(look);
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_DOUBLE_EQ(c->built()->timeline.outputDuration(), 2.5);
}

// The second open spells the same file with ".." in its path. One pending open shows that the two
// spellings are brought to one file before they are compared, and that this happens while the
// first is still loading, when there is no window to find yet.
TEST_F(StudioWindowTest, TwoQuickOpensOfOneFileMakeOneWindow) {
    const QString path = movie();
    const qsizetype opened = AppActivation::count();
    StudioWindowController::open(services, path);
    StudioWindowController::open(services, dir.filePath("library/../library/talk.mp4"));
    EXPECT_EQ(StudioWindowController::pendingOpens(own.windows), 1);
    ASSERT_TRUE(openAndWait(path));
    // Leaves time for a second window to turn up, if the second open had made one; without the
    // pause the count of one could be read too early.
    QTest::qWait(200);
    EXPECT_EQ(own.windows.all<StudioWindowController>().size(), 1);
    // One activation for the two opens together. The count is compared with its value at the
    // start, since other tests in the same process raise it too.
    EXPECT_EQ(AppActivation::count(), opened + 1);
    // Once open, another open only brings the window forward.
    StudioWindowController::open(services, path);
    EXPECT_EQ(StudioWindowController::pendingOpens(own.windows), 0);
    EXPECT_EQ(own.windows.all<StudioWindowController>().size(), 1);
}

// Playing from within a small distance of the end starts over, and the two halves of the test
// enclose that distance: 0.04 s before the end restarts, 0.06 s before it plays on.
TEST_F(StudioWindowTest, PlayAtTheVeryEndStartsAgain) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    c->seek(4 - 0.04);
    c->playPause();
    EXPECT_TRUE(c->player().isPlaying());
    // The player may already have moved on a little since the restart, so the time is compared
    // with 0.1 and not with 0.
    EXPECT_LT(c->player().currentTime(), 0.1) << "restarted from 0";
    c->playPause();

    c->seek(4 - 0.06);
    c->playPause();
    EXPECT_GE(c->player().currentTime(), 3.94) << "plays on from there";
    // Only about 0.06 s is left to play, so this ends soon, and the time then has to be the full 4
    // s and not that of the last frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->player().isPlaying(); }));
    EXPECT_NEAR(c->player().currentTime(), 4, 1e-6) << "stopped at the end";
}

TEST_F(StudioWindowTest, AnUnreadableVideoOpensNoWindow) {
    const QString path = dir.filePath("library/broken.mp4");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie");
    f.close();
    StudioWindowController::open(services, path);
    // The open is counted as pending until the file has been examined, failed or not. When the
    // count is back at 0, a window would have been registered, so its absence below means
    // something.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return StudioWindowController::pendingOpens(own.windows) == 0; }));
    EXPECT_TRUE(own.windows.all<StudioWindowController>().isEmpty());
    // Compares the whole list, so a second message about the same file would fail the test as
    // well.
    EXPECT_EQ(TestLogLines::hudTitles(hudFrom), QStringList{"Can't open this video in Studio"});
}

TEST_F(StudioWindowTest, ALinkToAFileOutsideTheLibraryOpensAnImportedCopy) {
    const QString outside = dir.filePath("outside.mp4");
    ASSERT_TRUE(QFile::copy(syntheticMovie(), outside));
    StudioWindowController::openFromLink(services, outside);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !own.windows.all<StudioWindowController>().isEmpty(); }, 20000));
    // The import receives the original path, and the model is then expected to name the copy, so
    // the edits are stored beside the library's file.
    EXPECT_EQ(imported, QStringList{outside});
    EXPECT_EQ(own.windows.all<StudioWindowController>().first()->model().source(),
              dir.filePath("library/imported.mp4"));

    // A library file opens as it is.
    const QString inside = movie();
    StudioWindowController::openFromLink(services, inside);
    // openAndWait opens the same path once more, which joins the open already under way or finds
    // its window. The import count staying at 1 shows that a library file is not copied.
    ASSERT_TRUE(openAndWait(inside));
    EXPECT_EQ(imported.size(), 1);
}

TEST_F(StudioWindowTest, OpenVideoImportsTheChosenFile) {
    const QString outside = dir.filePath("chosen.mp4");
    ASSERT_TRUE(QFile::copy(syntheticMovie(), outside));
    // An empty answer stands for a cancelled panel. Each call to openVideoFromDisk asks once, so
    // the two calls leave two entries in `opens`.
    chooser.answers = {std::nullopt};
    StudioWindowController::openVideoFromDisk(services);
    EXPECT_TRUE(imported.isEmpty()) << "cancelled";
    chooser.answers = {outside};
    StudioWindowController::openVideoFromDisk(services);
    EXPECT_EQ(imported, QStringList{outside});
    ASSERT_EQ(chooser.opens.size(), 2u);
    EXPECT_EQ(chooser.opens.back().message,
              "Choose a video to edit in Studio. Vistrel works on a copy; the original isn't "
              "changed.");
    EXPECT_TRUE(openAndWait(dir.filePath("library/imported.mp4")));
}

TEST_F(StudioWindowTest, TheRootViewKeepsItsSizes) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    StudioRootView& root = *c->window().root();
    // These are the smallest and the largest size that StudioWindow::sizeFor gives. The fixed
    // widths and heights have to hold at both, so the preview takes up the whole difference.
    for (const QSize size : {QSize(1020, 660), QSize(1320, 880)}) {
        c->window().resize(size);
        QTest::qWait(20);
        EXPECT_EQ(root.inspector()->width(), 300);
        EXPECT_EQ(root.timeline()->height(), 150) << "no camera";
        EXPECT_EQ(root.transport()->height(), 46);
        EXPECT_EQ(root.player()->geometry(), root.preview()->rect().adjusted(20, 20, -20, -20));
        EXPECT_EQ(root.effectAreaEditor()->geometry(), root.preview()->rect())
            << "the effect-area editor covers the preview";
        EXPECT_FALSE(root.effectAreaEditor()->isVisible()) << "nothing selected";
        int views = 0;
        // The search goes over plain widgets with dynamic_cast, which recognises the view whether
        // or not its class has Qt meta-object data of its own.
        for (QWidget* child : c->window().findChildren<QWidget*>())
            views += dynamic_cast<StudioPlayerView*>(child) ? 1 : 0;
        EXPECT_EQ(views, 1) << "one player view, the controller's";
    }
}

TEST_F(StudioWindowTest, AnAreaEffectIsPlacedOnThePreview) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    c->window().resize(1200, 800);
    StudioModel& model = c->model();
    EffectAreaEditor* editor = c->window().root()->effectAreaEditor();
    model.addEffect(EffectSpan::Kind::blur, 1); // selected, with the unzoomed preview
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, 10000));
    ASSERT_TRUE(waitSettled(*c));
    const EffectSpan before = model.settings().effects().first();
    // The canvas box is where the player shows its picture.
    const QRect picture = c->window().root()->player()->pictureRect().translated(20, 20);
    EXPECT_NEAR(editor->canvasBox().left(), picture.left(), 1.0);
    EXPECT_NEAR(editor->canvasBox().width(), picture.width(), 1.0);

    // The press lands in the middle of the effect's frame, away from its edges, so the drag moves
    // the area. The unchanged width further down confirms that it was not resized.
    const QPoint from = editor->effectFrame().center().toPoint();
    const QPoint to = from + QPoint(30, 20);
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    QTest::mouseMove(editor, from + QPoint(15, 10));
    QTest::mouseMove(editor, to);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    const EffectSpan after = model.settings().effects().first();
    // Only the direction is checked: the drag is measured in widget points, and how much of the
    // picture 30 points cover depends on the size of the preview.
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y);
    EXPECT_DOUBLE_EQ(after.width, before.width);
    // Setting STUDIO_SHOTS to a folder keeps a picture of the window for looking at; an ordinary
    // run skips this.
    if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty()) {
        QTest::qWait(300); // the saved change reaches the preview
        c->window().grab().save(keep + "/studio-window-effect-area.png");
    }
}

// The player's clock counts output time, and the controller has to turn it into a time in the
// recording using the right timeline. The test sends timeChanged by hand at three moments: before
// a movie exists, with one installed, and while a newer one is being built.
TEST_F(StudioWindowTest, ThePlayersClockMovesBothPlayheadsThroughThePlayingMovie) {
    slowBuilds = true;
    const QString path = dir.filePath("library/sample.mp4");
    ASSERT_TRUE(QFile::copy(fortySecondMovie(), path));
    // save() returns an error or nothing, so nullopt is success. The project has to be on disk
    // before the open, which reads it.
    ASSERT_EQ(StudioSampleEdits::project().save(path), std::nullopt);
    StudioWindowController::open(services, path);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !own.windows.all<StudioWindowController>().isEmpty(); }, 20000));
    StudioWindowController* c = own.windows.all<StudioWindowController>().first();
    StudioModel& model = c->model();

    // Before the first movie is built the project's own timeline maps the clock.
    ASSERT_FALSE(c->built());
    Q_EMIT c->player().timeChanged(4.8);
    // Output 4.8 lies 1.2 s earlier than source 6.0. At 10.3 below, the distance has grown to 5.7
    // s, because the sample's edits leave out or speed up more of the recording in between.
    EXPECT_DOUBLE_EQ(model.outputTime(), 4.8);
    EXPECT_DOUBLE_EQ(model.currentTime(), 6.0);
    ASSERT_TRUE(waitSettled(*c));

    // The output time is written first.
    std::vector<std::pair<double, double>> seen;
    // Notes both times at each signal. One tick of the clock gives two signals: the first with the
    // new output time beside the old source time, the second with both new. Listeners see that
    // middle state, so swapping the writes would change what they get.
    const auto watch = QObject::connect(&model, &StudioModel::playheadChanged, [&] {
        seen.emplace_back(model.outputTime(), model.currentTime());
    });
    const double before = model.currentTime();
    Q_EMIT c->player().timeChanged(10.3);
    // The lambda holds references to local variables, and the model goes on sending the signal, so
    // the connection ends before more changes come and before those locals are gone.
    QObject::disconnect(watch);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[0].first, 10.3);
    EXPECT_DOUBLE_EQ(seen[0].second, before);
    EXPECT_DOUBLE_EQ(seen[1].second, 16.0);

    // While a newer movie is built, the one playing keeps mapping the clock.
    StudioSettings later = model.settings();
    later.setTrimStart(2.2);
    model.setSettings(later);
    // The model's timeline follows the settings at once: with the start trimmed to 2.2, output 4.8
    // is source 4.8 + 2.2 = 7.0.
    EXPECT_DOUBLE_EQ(model.timeline().source(4.8), 7.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->rebuilding(); }));
    // The same tick still has to give 6.0, since the picture on screen comes from the older movie.
    // With the model's newer timeline the playhead would jump to 7.0 before the frame there was
    // showing.
    Q_EMIT c->player().timeChanged(4.8);
    EXPECT_DOUBLE_EQ(model.currentTime(), 6.0);
    ASSERT_TRUE(waitSettled(*c));
    Q_EMIT c->player().timeChanged(4.8);
    EXPECT_DOUBLE_EQ(model.currentTime(), 7.0);
}

// The log line about a finished rebuild waits for the new movie's first frame. This test slips
// another change in just before that frame and checks that the announcement still comes, with the
// length of the movie that ends up in the player.
TEST_F(StudioWindowTest, ANewMovieIsAnnouncedEvenWhenALookChangeComesBeforeItsFirstFrame) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitSettled(*c));
    const int before = TestLogLines::read("studio-rebuilt").size();
    const double oldLength = c->player().duration();

    // The voice analysis finishing at open is such a change: it lands while the new movie
    // waits for its first frame.
    bool changed = false;
    const auto watch = QObject::connect(&c->player(), &StudioPlayer::timeChanged, c, [&] {
        // A changed duration is the sign that the new movie is installed: trimming the start to
        // 2.2 leaves 1.8 s of the 4.
        if (!changed && c->player().duration() != oldLength) {
            // Set before the model is touched, so a further timeChanged raised from within
            // setVoice does not come in here a second time.
            changed = true;
            c->model().setVoice(std::nullopt);
        }
    });
    StudioSettings later = c->model().settings();
    later.setTrimStart(2.2);
    c->model().setSettings(later);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TestLogLines::read("studio-rebuilt").size() > before; }, 20000));
    QObject::disconnect(watch);
    EXPECT_TRUE(changed);
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_NEAR(TestLogLines::read("studio-rebuilt").last().value("duration").toDouble(),
                c->player().duration(), 1e-6);
}

// Closing and deletion are separate steps, and signals or calls can arrive between them. Each
// request that would move, rebuild or play an open window is made here after the close, and each
// has to leave the state at 1.0 s, paused.
TEST_F(StudioWindowTest, AClosedWindowIgnoresSeeksRebuildsActionsAndTheClock) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    c->seek(1.0);
    ASSERT_TRUE(c->player().waitForFrame());
    // Taken before the close because it is used after it. Nothing below may wait or run the event
    // loop, since the controller is about to be deleted and both `c` and `bar` are used to the
    // end.
    StudioTransport& bar = transport(*c);
    c->window().close();
    // Until the controller goes, requests still on their way find it closed.
    c->model().seek(3);
    EXPECT_EQ(c->model().currentTime(), 1.0);
    EXPECT_DOUBLE_EQ(c->player().currentTime(), 1.0);
    c->model().setVoice(std::nullopt);
    EXPECT_FALSE(c->rebuilding());
    bar.playButton()->click();
    EXPECT_FALSE(c->player().isPlaying());
    // A tick from the player that was already on its way; the playhead stays where the close left
    // it.
    Q_EMIT c->player().timeChanged(2.0);
    EXPECT_EQ(c->model().outputTime(), 1.0);
}

TEST_F(StudioWindowTest, TheTimelineSeeksThePlayer) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    c->window().resize(1100, 700);
    QTest::qWait(20);
    StudioTimeline& timeline = *c->window().root()->timeline();
    // The inspector's fixed 300 points and a gap of 1 come off the window's width; the timeline
    // has the rest.
    EXPECT_EQ(timeline.width(), 1100 - 1 - 300);
    // The axis gives the position of source time 2 s, rounded to a whole pixel for the mouse. The
    // rounding is why the times below may be off by up to one frame at 30 frames a second.
    const QPoint at(int(std::lround(timeline.axis().x(2))), 16);
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, at);
    ASSERT_TRUE(c->player().waitForFrame());
    EXPECT_NEAR(c->model().currentTime(), 2, 1.0 / 30);
    EXPECT_NEAR(c->player().currentTime(), 2, 1.0 / 30);
    const QJsonObject seek = TestLogLines::read("studio-seek").last();
    // QJsonObject returns its keys in alphabetical order, so the comparison does not depend on how
    // the line was written.
    EXPECT_EQ(seek.keys(), (QStringList{"event", "source", "t"})) << "the source time only";
}

TEST_F(StudioWindowTest, TextFieldsKeepSpaceAndBackspace) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    StudioWindow& window = c->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives Backspace something to delete: the new segment is selected, so a key that slipped past
    // the text field would remove it and show in the count.
    c->model().addSegment(1);
    ASSERT_TRUE(c->model().selection());

    // A text field of the window (as in the inspector) takes both keys.
    auto* field = new QLineEdit(window.root()->inspector());
    field->show();
    field->setFocus();
    QTest::keyClicks(field, "a b");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "a ");
    EXPECT_FALSE(c->player().isPlaying());
    EXPECT_EQ(c->model().settings().segments().size(), 1);

    // Elsewhere they play and delete the selected span.
    field->clearFocus();
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(c->player().isPlaying());
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_TRUE(c->model().settings().segments().isEmpty());
    EXPECT_FALSE(c->model().selection());
}

// The file is valid JSON with two damaged parts: a word where a flag belongs and an edit of an
// unknown kind. The sound cut is kept, both faults share one message, and the original bytes go to
// a backup, since the next save would write only what was understood.
TEST_F(StudioWindowTest, ADamagedProjectIsToldOnceAndKept) {
    const QString path = movie();
    QFile project(StudioSettings::fileFor(path));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    // The raw string runs over several lines; the breaks fall between JSON tokens, where white
    // space is allowed.
    project.write(R"({"zoomEnabled": "yes", "clipEdits": [{"id":
                  "6a0e2c2e-8f4e-4a34-9d0a-2b7f3c1d5e6f", "kind": "cut", "start": 1, "end": 2,
                  "rate": 1}, {"kind": "warp"}]})");
    project.close();
    StudioWindowController* c = openAndWait(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->model().settings().clipEdits().size(), 1);
    const QStringList huds = TestLogLines::hudTitles(hudFrom);
    EXPECT_EQ(huds.count("Some edits in this project couldn't be read"), 1);
    EXPECT_TRUE(QFileInfo::exists(StudioSettings::backupFileFor(path)));
    const QString name = QFileInfo(StudioSettings::backupFileFor(path)).fileName();
    EXPECT_EQ(name, "talk.studio.json.bak");
}

// --- What opening reads, without a window.

// The Studio keeps no undo history: its Undo and Redo promise nothing.
TEST_F(StudioWindowTest, UndoAndRedoAreDisabled) {
    StudioWindowController* c = openAndWait(movie());
    ASSERT_TRUE(c);
    QMenu* edit = nullptr;
    for (QAction* top : c->window().menuBar()->actions())
        if (top->text() == "Edit")
            edit = top->menu();
    ASSERT_TRUE(edit);
    for (const char* title : {"Undo", "Redo"}) {
        QAction* item = menuItem(edit, title);
        ASSERT_TRUE(item) << title;
        EXPECT_FALSE(item->isEnabled()) << title;
    }
    // An enabled neighbour shows that Undo and Redo are switched off by themselves and not along
    // with the whole menu.
    EXPECT_TRUE(menuItem(edit, "Copy")->isEnabled());
}

// Until the first edited movie is built, the preview shows the recording, not black.
TEST_F(StudioWindowTest, TheRecordingShowsUntilTheFirstMovieIsBuilt) {
    slowBuilds = true;
    const QString path = movie();
    StudioWindowController::open(services, path);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !own.windows.all<StudioWindowController>().isEmpty(); }));
    StudioWindowController* c = own.windows.all<StudioWindowController>().last();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c->window()));
    // A precondition: once the first movie is installed, the grab below would show an edited frame
    // and prove nothing about the placeholder.
    ASSERT_FALSE(c->built()) << "the build was quicker than the test";
    StudioPlayerView* view = c->window().root()->player();
    const QImage shown = view->grab().toImage();
    if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty())
        c->window().grab().save(keep + "/studio-at-open.png");
    const QRect picture = view->pictureRect();
    ASSERT_FALSE(picture.isEmpty());
    // The recording's first frame, fitted into the view.
    const QImage first = VideoSelfTest::syntheticFrame(0, 120, picture.size());
    const QImage inView = shown.copy(picture).convertToFormat(first.format());
    // A loose limit, because the shown frame has been encoded, decoded and scaled: 20 dB is a mean
    // squared error of about 650, which an all-black preview would be expected to exceed.
    EXPECT_GT(PixelMatch::psnr(inView, first), 20);

    ASSERT_TRUE(waitSettled(*c));
    EXPECT_TRUE(view->placeholder().isNull()) << "the recording's frame is kept after the build";
}

// Scrolling the whole inspector with the wheel, over every slider on the way, leaves the
// project and its file as they were.
TEST_F(StudioWindowTest, ScrollingTheInspectorWithTheWheelChangesNothing) {
    const QString path = movie();
    StudioWindowController* c = openAndWait(path);
    ASSERT_TRUE(c);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c->window()));
    // The JSON of the whole project is the measure: it is compared after scrolling and again with
    // the saved file, so a change to any stored value shows.
    const std::optional<QByteArray> before = c->model().settings().toJson();
    ASSERT_TRUE(before);
    QScrollArea* area = c->window().root()->inspector()->scrollArea();
    QWidget* viewport = area->viewport();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    int sliders = 0;
    // isVisibleTo counts sliders that are shown within the scrolled content even when they are
    // outside the viewport, and leaves out those in hidden sections. The bool adds 1 or 0.
    for (QSlider* slider : area->widget()->findChildren<QSlider*>())
        sliders += slider->isVisibleTo(area->widget());
    EXPECT_GE(sliders, 7);
    QSet<QSlider*> passed;
    // Down to the end and back up, a notch at a time, over the first slider in view.
    for (int notches : {1, -1}) {
        // Counts turns in a row that did not move the bar. Three of them mean that the end is
        // reached; the limit of 300 turns stops the loop should that not happen.
        int still = 0;
        for (int turn = 0; turn < 300 && still < 3; ++turn) {
            QPoint at = viewport->rect().center();
            for (QSlider* slider : area->widget()->findChildren<QSlider*>()) {
                if (!slider->isVisible())
                    continue;
                // The slider's centre is converted to viewport coordinates, which is where the
                // wheel is turned and where being in view is decided.
                const QPoint centre = slider->mapTo(viewport, slider->rect().center());
                if (viewport->rect().contains(centre) && !passed.contains(slider)) {
                    at = centre;
                    // Each slider gets the wheel once, on the first turn that finds its centre in
                    // view. The set is kept for the way back up, so that pass aims only at sliders
                    // missed on the way down; other turns go to the middle of the viewport.
                    passed.insert(slider);
                    break;
                }
            }
            const int from = bar->value();
            WheelTurn::turn(viewport, at, notches);
            still = bar->value() == from ? still + 1 : 0;
        }
        // Reaching both ends shows that a slider under the pointer lets the turn through to the
        // scroll area instead of keeping it.
        EXPECT_EQ(bar->value(), notches > 0 ? bar->maximum() : 0);
    }
    EXPECT_EQ(passed.size(), sliders) << "a slider never came into view";
    EXPECT_FALSE(c->model().savePending());
    EXPECT_EQ(c->model().settings().toJson(), before);

    c->window().close();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return own.windows.all<StudioWindowController>().isEmpty(); }));
    // The last save can still be running on the pool after the window has gone, so the file is
    // read only once the pool is idle.
    QThreadPool::globalInstance()->waitForDone();
    QFile saved(StudioSettings::fileFor(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), *before);
}

// The rate is rounded to a whole number and then kept between 24 and 60: 24.5 becomes 25, 120
// becomes 60 and an unknown rate of 0 rises to 24. NaN cannot be put in order with the limits, so
// it has a value of its own, 30.
TEST(StudioOpening, FrameRatesRoundIntoTheRange) {
    const struct {
        double nominal;
        int fps;
    } cases[] = {{0, 24},   {23.976, 24}, {29.97, 30}, {59.94, 60},
                 {120, 60}, {24.5, 25},   {30, 30},    {NAN, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(StudioWindowController::frameRate(c.nominal), c.fps) << c.nominal;
}

// Each side takes 92 % of the visible area, cut to whole points, then kept between 1020 x 660 and
// 1320 x 880. For 1280 x 800 that is 1177 x 736. At 1024 x 700 it would be 942 x 644, so the
// minimum applies, even where the screen itself is smaller.
TEST(StudioOpening, TheWindowTakesMostOfTheScreenWithinItsBounds) {
    const struct {
        QSize visible;
        QSize window;
    } cases[] = {
        {{1920, 1080}, {1320, 880}}, {{1600, 1000}, {1320, 880}}, {{1280, 800}, {1177, 736}},
        {{1200, 800}, {1104, 736}},  {{1024, 700}, {1020, 660}},  {{1000, 700}, {1020, 660}},
        {{800, 600}, {1020, 660}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudioWindow::sizeFor(c.visible), c.window) << c.visible.width();
}

TEST(StudioOpening, TheWindowOpensCentredOnTheScreenUnderThePointer) {
    // A primary screen with a 40-point panel at its top, and a second screen to its right.
    const QList<StudioWindow::ScreenArea> screens{
        {QRect(0, 0, 1600, 1040), QRect(0, 40, 1600, 1000)},
        {QRect(1600, 0, 1200, 800), QRect(1600, 0, 1200, 800)},
    };
    // The first rectangle of a screen decides where the pointer is, the second where the window
    // goes. The visible area here starts at y = 40 and is 1600 x 1000, so x is (1600 - 1320) / 2 =
    // 140 and y is 40 + (1000 - 880) / 2 = 100.
    EXPECT_EQ(StudioWindow::frameFor(screens, QPoint(100, 100)), QRect(140, 100, 1320, 880));
    // On the second screen the window is 1104 x 736: x is 1600 + (1200 - 1104) / 2 = 1648 and y is
    // (800 - 736) / 2 = 32.
    EXPECT_EQ(StudioWindow::frameFor(screens, QPoint(2000, 300)), QRect(1648, 32, 1104, 736));
    EXPECT_EQ(StudioWindow::frameFor(screens, QPoint(-50, -50)), QRect(140, 100, 1320, 880))
        << "off every screen: the primary";
    // With no screens at all the size is that of a 1280 x 800 screen, so the result is still
    // usable.
    EXPECT_EQ(StudioWindow::frameFor({}, QPoint()).size(), QSize(1177, 736));
}

// Where and how far zoom segments zoom, without their ids.
QList<std::tuple<double, double, double, double, double>> spans(const QList<ZoomSegment>& zooms) {
    QList<std::tuple<double, double, double, double, double>> out;
    for (const ZoomSegment& z : zooms)
        out.append({z.start, z.end, z.scale, z.focusX, z.focusY});
    return out;
}

// Calls the reading step of an open directly, without a window. Each test puts side files next to
// its own copy of the movie, calls read() and looks at what comes back; calling it again after
// changing a file acts as a fresh open.
class StudioOpeningRead : public ::testing::Test {
protected:
    void SetUp() override {
        source = dir.filePath("rec.mp4");
        ASSERT_TRUE(QFile::copy(syntheticMovie(), source));
    }
    // Writes a track with a resting pointer and three clicks, at 0.5, 1.8 and 3.2 s, placed as
    // fractions of the region. Only `hidden` differs between calls, and a later call replaces the
    // earlier file.
    void writeTrack(bool hidden) {
        CursorTrack track;
        track.region = QRectF(0, 0, 960, 540);
        track.samples = {{0, 0.5, 0.5}, {4, 0.5, 0.5}};
        track.clicks = {{0.5, 0.2, 0.2}, {1.8, 0.6, 0.4}, {3.2, 0.8, 0.7}};
        track.cursorHidden = hidden;
        track.save(source);
    }
    // The settings for a new project come from defaults kept in memory, so neither the user's
    // preferences nor an earlier call can influence the result.
    StudioWindowController::Opened read() {
        return StudioWindowController::read(source, CursorTrack::primaryFrame(),
                                            StudioSettings::newProject(*Defaults::inMemory()));
    }
    // Opening with WriteOnly empties the file first, so nothing of a longer earlier project
    // remains behind the new bytes.
    void writeProject(const QByteArray& bytes) {
        QFile f(StudioSettings::fileFor(source));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString source;
};

TEST_F(StudioOpeningRead, ANewProjectDrawsAHiddenCursorAndZoomsIntoTheClicks) {
    writeTrack(true);
    const auto opened = read();
    ASSERT_TRUE(opened.readable);
    EXPECT_EQ(opened.fps, 30);
    EXPECT_DOUBLE_EQ(opened.duration, 4);
    EXPECT_EQ(opened.sourceSize, QSizeF(960, 540));
    ASSERT_TRUE(opened.track);
    EXPECT_TRUE(opened.settings.drawCursor());
    // The expected zooms are worked out from the same clicks, length and default zoom. The next
    // check, that there are some, keeps the comparison from passing on two empty lists.
    EXPECT_EQ(spans(opened.settings.segments()),
              spans(SmartZoom::segments(opened.track->clicks, 4, opened.settings.defaultZoom())));
    EXPECT_FALSE(opened.settings.segments().isEmpty());
    EXPECT_FALSE(opened.hasCamera);
    EXPECT_FALSE(opened.dropped);

    // The same movie with a visible pointer. The second read again treats the project as new,
    // which it would not if the first had saved its drawn cursor.
    writeTrack(false);
    EXPECT_FALSE(read().settings.drawCursor());
}

TEST_F(StudioOpeningRead, NoTrackNoZoomsAndNoDrawnCursor) {
    const auto opened = read();
    EXPECT_FALSE(opened.track);
    EXPECT_FALSE(opened.settings.drawCursor());
    EXPECT_TRUE(opened.settings.segments().isEmpty());
}

TEST_F(StudioOpeningRead, OnlyAProjectThatIsAJsonObjectCountsAsSaved) {
    writeTrack(true);
    // All three are valid JSON but not objects. They get the hidden cursor and the zooms of a new
    // project, and still count as dropped, because a file was there whose content was not used.
    for (const QByteArray& text : {QByteArray("null"), QByteArray("3"), QByteArray("[]")}) {
        writeProject(text);
        const auto opened = read();
        EXPECT_TRUE(opened.settings.drawCursor()) << text.constData();
        EXPECT_FALSE(opened.settings.segments().isEmpty()) << text.constData();
        EXPECT_TRUE(opened.dropped) << text.constData();
    }
    // A saved project is never adjusted: the recorded pointer was visible, yet the project's
    // own value stands.
    writeTrack(false);
    writeProject(R"({"unknown": 1, "drawCursor": true, "zoomEnabled": "yes"})");
    const auto opened = read();
    EXPECT_TRUE(opened.settings.drawCursor());
    // The track has clicks, yet no zooms are added: they are made for a new project only, so a
    // user who deleted them does not find them back.
    EXPECT_TRUE(opened.settings.segments().isEmpty());
    EXPECT_TRUE(opened.dropped) << "the damaged key";
    writeProject(R"({"drawCursor": false})");
    EXPECT_FALSE(read().dropped);
}

// A zoom segment's JSON from `start` to `end`.
QByteArray zoomJson(double start, double end) {
    return QStringLiteral(R"({"id":"%1","start":%2,"end":%3,"scale":2,"follow":false,)"
                          R"("focusX":0.5,"focusY":0.5})")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
        .arg(start)
        .arg(end)
        .toUtf8();
}

// Values no editing makes, in a project beside a 4 s recording: each is fitted to the
// recording or refused, and the opening says that something could not be read.
TEST_F(StudioOpeningRead, HostileProjectValuesAreFittedOrRefusedWithTheWarning) {
    QByteArray manyZooms = "{\"segments\":[";
    // The comma goes before each item except the first, which keeps the array valid at any length.
    // Each item gets its own id, so the list is shortened for its length and not for repeated ids.
    for (int i = 0; i < 200'000; ++i)
        manyZooms += (i ? "," : "") + zoomJson(0.1, 0.2);
    manyZooms += "]}";
    // Each row is a project text, a check on the settings read from it and whether the reading
    // should report a loss. The label appears in the failure message, since the checks are shared
    // code without a name of their own.
    const struct {
        const char* label;
        QByteArray json;
        std::function<void(const StudioSettings&)> check;
        bool dropped;
    } cases[] = {
        {"trim start far beyond the end", R"({"trimStart": 12345})",
         [](const StudioSettings& s) { EXPECT_EQ(s.trimStart(), 0); }, true},
        {"trim start of 1.8e19", R"({"trimStart": 1.8e19})",
         [](const StudioSettings& s) { EXPECT_EQ(s.trimStart(), 0); }, true},
        {"negative trim start", R"({"trimStart": -3})",
         [](const StudioSettings& s) { EXPECT_EQ(s.trimStart(), 0); }, true},
        {"trim end of 1e-320", R"({"trimEnd": 1e-320})",
         [](const StudioSettings& s) { EXPECT_FALSE(s.trimEnd()); }, true},
        {"trim end far beyond the end", R"({"trimStart": 1, "trimEnd": 1e300})",
         [](const StudioSettings& s) {
             EXPECT_EQ(s.trimStart(), 1);
             // An absent trim end means that the recording plays to its end. The valid start in
             // the same project is kept, so each value is judged separately.
             EXPECT_FALSE(s.trimEnd());
         },
         true},
        {"NaN", R"({"trimStart": NaN})",
         [](const StudioSettings& s) { EXPECT_EQ(s.trimStart(), 0); }, true},
        {"200,000 zoom segments", manyZooms,
         [](const StudioSettings& s) {
             // The list is cut to the limit rather than refused, so a project with too many
             // segments keeps as many as are allowed.
             EXPECT_EQ(s.segments().size(), StudioSettings::kMaxListItems);
         },
         true},
        {"a NUL inside a key", QByteArray(R"({"trimStart\u0000": 2, "trimStart": 1})"),
         [](const StudioSettings& s) { EXPECT_EQ(s.trimStart(), 1); }, true},
        {"spans after the end", "{\"segments\":[" + zoomJson(10, 12) + "," + zoomJson(3, 9) + "]}",
         [](const StudioSettings& s) {
             // The recording ends at 4 s. The span from 10 to 12 lies wholly behind it and is
             // removed; the one from 3 to 9 begins inside and is shortened to 3 to 4.
             ASSERT_EQ(s.segments().size(), 1);
             EXPECT_EQ(s.segments()[0].start, 3);
             EXPECT_EQ(s.segments()[0].end, 4);
         },
         true},
        // What editing makes stays as it is and gives no warning.
        {"a trim inside the recording", R"({"trimStart": 1, "trimEnd": 3.5})",
         [](const StudioSettings& s) {
             EXPECT_EQ(s.trimStart(), 1);
             EXPECT_EQ(s.trimEnd(), 3.5);
         },
         false},
        {"a trim end a moment past the end", R"({"trimEnd": 4.02})",
         [](const StudioSettings& s) { EXPECT_EQ(s.trimEnd(), 4.02); }, false},
    };
    for (const auto& c : cases) {
        writeProject(c.json);
        const auto opened = read();
        SCOPED_TRACE(c.label);
        c.check(opened.settings);
        EXPECT_EQ(opened.dropped, c.dropped);
        // Whenever something was dropped, the result also names the backup that holds the original
        // bytes.
        if (c.dropped)
            EXPECT_FALSE(opened.backup.isEmpty());
    }
}

// Each opening of a damaged project keeps its bytes; the three most recent of them stay,
// newest first, and the same bytes again make no new generation.
TEST_F(StudioOpeningRead, ThreeGenerationsOfBackupsAreKept) {
    // Each start lies far beyond the 4 s recording, so each version counts as damaged and is
    // backed up. The numbers differ only to tell the copies apart.
    const QByteArray versions[] = {R"({"trimStart": 101})", R"({"trimStart": 102})",
                                   R"({"trimStart": 103})", R"({"trimStart": 104})"};
    for (const QByteArray& bytes : versions) {
        writeProject(bytes);
        EXPECT_TRUE(read().dropped);
    }
    // The newest bytes are opened a second time. Had that made another generation, slot 1 would
    // hold 104 too and 102 would have been pushed out.
    writeProject(versions[3]);
    read();
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // Slot 0 is the newest: 104, then 103, then 102. The first version, 101, has dropped off the
    // end and there is no fourth slot.
    EXPECT_EQ(bytesOf(StudioSettings::backupFileFor(source, 0)), versions[3]);
    EXPECT_EQ(bytesOf(StudioSettings::backupFileFor(source, 1)), versions[2]);
    EXPECT_EQ(bytesOf(StudioSettings::backupFileFor(source, 2)), versions[1]);
    EXPECT_FALSE(QFile::exists(StudioSettings::backupFileFor(source, 3)));
}

// Side files that would block a reader (a FIFO under the name of the cursor track or the
// project) are refused at once: the recording opens without them.
TEST_F(StudioOpeningRead, SideFilesThatAreFifosDoNotBlockTheOpening) {
    for (const QString& side : {CursorTrack::fileFor(source), StudioSettings::fileFor(source)}) {
        QFile::remove(CursorTrack::fileFor(source));
        QFile::remove(StudioSettings::fileFor(source));
        ASSERT_EQ(::mkfifo(QFile::encodeName(side).constData(), 0600), 0);
        // Reading runs on a pool thread, so if it did block, the test would reach its time limit
        // and fail instead of hanging the whole run.
        auto opened = QtConcurrent::run([this] { return read(); });
        const bool answered = QTest::qWaitFor([&] { return opened.isFinished(); }, 5000);
        // Opening a FIFO for reading waits until a writer appears. Opening it for both directions
        // does not wait and counts as a writer, so the stuck thread goes on and the pool can
        // finish.
        if (!answered) // a writer end lets a blocked reader go
            ::close(::open(QFile::encodeName(side).constData(), O_RDWR));
        ASSERT_TRUE(answered) << side.toStdString();
        EXPECT_TRUE(opened.result().readable);
        EXPECT_FALSE(opened.result().track);
        QFile::remove(side);
    }
}

TEST_F(StudioOpeningRead, ARotatedRecordingIsAsLargeAsItIsShown) {
    const QString rotated = dir.filePath("portrait.mp4");
    // The frames are stored as 64 x 36 with a quarter turn noted in the file, so on screen the
    // movie is 36 wide and 64 high. Zooms and effects are placed on the picture as shown, so the
    // stored size would be wrong for them.
    writeClip(rotated, ClipSpec{{64, 36}, 10, 10, false, 90});
    const auto opened = StudioWindowController::read(
        rotated, QRectF(), StudioSettings::newProject(*Defaults::inMemory()));
    ASSERT_TRUE(opened.readable);
    EXPECT_EQ(opened.sourceSize, QSizeF(36, 64));
    EXPECT_EQ(opened.fps, 24) << "10 frames a second rise to the lowest rate";
}

TEST_F(StudioOpeningRead, ACameraFileBesideTheVideoCounts) {
    ASSERT_TRUE(QFile::copy(syntheticMovie(), dir.filePath("rec.camera.mp4")));
    EXPECT_TRUE(read().hasCamera);
    // The marker goes before the last suffix only, so a dot within the name stays: "Rec.final.mp4"
    // gives "Rec.final.camera.mp4".
    EXPECT_EQ(StudioWindowController::cameraFileFor("/a/Rec.final.mp4"), "/a/Rec.final.camera.mp4");
}

// --- The transport bar on a model alone.

class StudioTransportTest : public StudioModelTest {};

TEST_F(StudioTransportTest, AnUneditedRecordingShowsItsLengthAndNoNote) {
    // No edits and a length of 95 s, which the bar writes as 1:35.
    make({}, 95);
    StudioTransport bar(*model, {});
    EXPECT_EQ(bar.timeLabel()->text(), "0:00");
    EXPECT_EQ(bar.totalLabel()->text(), "/ 1:35");
    EXPECT_TRUE(bar.editedNote()->isHidden());
    EXPECT_TRUE(bar.autoZoomButton()->isHidden()) << "no cursor track";
    EXPECT_TRUE(bar.deleteButton()->isHidden()) << "nothing selected";
    EXPECT_EQ(bar.playButton()->toolTip(), "Play / Pause (Space)");

    // A speed-up alone is an edit too.
    edit([](StudioSettings& s) {
        // The ten seconds from 10 to 20 play at double rate and take 5, so 95 s become 90, shown
        // as 1:30, although nothing was cut.
        ClipEdit speed;
        speed.kind = ClipEdit::Kind::speed;
        speed.start = 10;
        speed.end = 20;
        speed.rate = 2;
        s.setClipEdits({speed});
    });
    EXPECT_FALSE(bar.editedNote()->isHidden());
    EXPECT_EQ(bar.editedNote()->text(), "edited from 1:35");
    EXPECT_EQ(bar.totalLabel()->text(), "/ 1:30");
    model->setOutputTime(61.5);
    // The time is rounded to the nearest second, as the total is: 61.5 gives 62, hence 1:02.
    EXPECT_EQ(bar.timeLabel()->text(), "1:02");
}

TEST_F(StudioTransportTest, TheAddMenuOffersWhatTheRecordingAllows) {
    make({}, 20);
    StudioTransport bar(*model, {});
    QMenu* menu = bar.addMenu();
    EXPECT_EQ(menuTitles(menu),
              (QStringList{"Zoom", "---", "Cut", "Speed Up", "---", "Blur", "Pixelate", "Highlight",
                           "Hide Cursor", "Quick Edits", "Remove Pauses", "Remove Filler Words",
                           "Speed Up Typing"}));
    // There is no voice analysis yet, so there are no pauses to offer.
    EXPECT_FALSE(menuItem(menu, "Remove Pauses")->isEnabled());
    EXPECT_TRUE(menuItem(menu, "Remove Filler Words")->isEnabled());
    EXPECT_FALSE(menuItem(menu, "Speed Up Typing")->isEnabled()) << "no key times";

    // Each item reads the playhead when chosen.
    model->setCurrentTime(6);
    menuItem(menu, "Zoom")->trigger();
    ASSERT_EQ(model->settings().segments().size(), 1);
    EXPECT_DOUBLE_EQ(model->settings().segments().first().start, 6);
    EXPECT_FALSE(bar.deleteButton()->isHidden()) << "the new zoom is selected";
    bar.deleteButton()->click();
    EXPECT_TRUE(model->settings().segments().isEmpty());
    EXPECT_TRUE(bar.deleteButton()->isHidden());
}

TEST_F(StudioTransportTest, CameraTypingAndClicksShowTheirControls) {
    auto track = std::make_shared<CursorTrack>();
    track->region = QRectF(0, 0, 100, 100);
    track->clicks = {{2, 0.5, 0.5}};
    QList<double> keys;
    // Twelve key times from 5.0 to 8.3 s, 0.3 s apart, close enough together to count as a stretch
    // of typing.
    for (int i = 0; i < 12; ++i)
        keys << 5 + 0.3 * i;
    track->keys = keys;
    StudioModel::Recording recording;
    recording.source = source();
    recording.duration = 20;
    recording.sourceSize = QSizeF(320, 180);
    recording.track = track;
    recording.hasCamera = true;
    // Replaces the fixture's model with one made by hand, since the track and the camera are part
    // of the recording handed to the constructor. The bar is made afterwards and refers to this
    // model.
    model = std::make_unique<StudioModel>(recording, StudioSettings(), media, chooser,
                                          *own.defaults, own.pictures, own.windows);
    StudioTransport bar(*model, {});
    QMenu* menu = bar.addMenu();
    const QStringList titles = menuTitles(menu);
    // The first eight titles are the same as without a camera. After "Hide Cursor", at index 8,
    // the camera adds a line and its own item, which moves "Quick Edits" from 9 to 11.
    EXPECT_EQ(titles.mid(8, 4),
              (QStringList{"Hide Cursor", "---", "Camera Layout Change", "Quick Edits"}));
    EXPECT_TRUE(menuItem(menu, "Speed Up Typing")->isEnabled());
    EXPECT_FALSE(bar.autoZoomButton()->isHidden());
    // The analysis arrives after the bar was made, as it does when it finishes in the background.
    // The menu is fetched again afterwards and has to offer the item now.
    model->setVoice(VoiceActivity::fromLevels(std::vector<double>(400, 0.1)));
    EXPECT_TRUE(menuItem(bar.addMenu(), "Remove Pauses")->isEnabled());
}

TEST_F(StudioTransportTest, TheButtonsCallTheWindowsActions) {
    make({}, 20);
    int plays = 0, copies = 0;
    StudioActions actions;
    // The bar does not play or copy by itself; it calls the functions it was given. The counters
    // are declared before the bar, so they outlive the lambdas that refer to them.
    actions.playPause = [&] { ++plays; };
    actions.copyFrame = [&] { ++copies; };
    StudioTransport bar(*model, actions);
    bar.playButton()->click();
    bar.copyFrameButton()->click();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(bar.copyFrameButton()->toolTip(), "Copy this frame as an image");
}

} // namespace
