/*
 * Drives the video editor through its real window: the tests write small clips into a temporary
 * folder, open them, trim, switch the format or export, then read the bar, the model, the logged
 * HUD titles and the files that came out. The fixture supplies what the editor takes from outside,
 * such as defaults, window keeper, clock and Save As dialog, which makes file names and answers
 * predictable. Opening and exporting go on in the event loop, so the helpers wait for a condition
 * before a test looks at the result. The last test feeds the editor files that do not play.
 */
#include "recording/editor/VideoEditorWindowController.h"

#include "SegmentFixtures.h"
#include "core/Defaults.h"
#include "design/WindowKeeper.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "export/ImageExport.h"
#include "history/HistoryFixture.h"
#include "media/MediaFixtures.h"
#include "recording/core/RecPrefs.h"
#include "recording/editor/VideoEditorBar.h"
#include "recording/editor/VideoEditorModel.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoPlayerView.h"
#include "support/TestLogLines.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

const bool logOn = TestLogLines::enable();

class VideoEditorTest : public HistoryFixture {
protected:
    void SetUp() override {
        // Comes first, as the lines below use the base's defaults, temporary folder and library
        // folder.
        HistoryFixture::SetUp();
        // The editor reads the fixture's defaults, with the recording ones registered too.
        RecPrefs::registerDefaults(*defaults);
        saveFolder = tmp.path() + "/out/saved"; // missing: Save creates it
        defaults->setString("saveDirectory", saveFolder);
        // What the shell hands every open, as the test builds it; the Save As dialog is the
        // test's `ask`.
        services = VideoEditorWindowController::Services::system(
            windows, [this] { return folder; }, *defaults);
        // Looks up `ask` when the dialog is wanted instead of copying it here, so a test can
        // replace `ask` even after its editor is open.
        services.askDestination = [this](QWidget* parent, const QString& proposed, bool gif) {
            return ask(parent, proposed, gif);
        };
        // A fixed clock, because the exported file names carry the date and time, here 2026-03-04
        // at 09.05.07.
        services.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); };
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // The editors work with services that refer to this fixture, its defaults and its keeper,
        // so they are closed before the base is torn down.
        for (auto* controller : windows.all<VideoEditorWindowController>())
            controller->window().close();
        // Turns the event loop once, so that work posted by the closing windows can run while the
        // fixture is still whole.
        QTest::qWait(1);
        HistoryFixture::TearDown();
    }

    // A spec gives the size, the number of frames, the frame rate and, last, whether there is
    // sound: {{64, 36}, 200, 10} is a silent clip of 20 seconds.
    QString clip(const QString& name, ClipSpec spec) const {
        const QString path = tmp.path() + "/" + name;
        writeClip(path, spec);
        return path;
    }

    // Opens the editor and waits until the player and the info line are loaded.
    VideoEditorWindowController& edit(const QString& path, bool gif = false) {
        // Another editor may be open already, so the wait is for the count to grow. A file that
        // already has a window can't be opened through this helper, as the count would stay the
        // same.
        const qsizetype before = windows.all<VideoEditorWindowController>().size();
        VideoEditorWindowController::open(services, path, gif);
        // The window opens once the file was found playable.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return windows.all<VideoEditorWindowController>().size() > before; }, 10000));
        auto* controller = windows.all<VideoEditorWindowController>().last();
        controller->player().waitForFrame();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !controller->model().infoText().isEmpty(); }, 5000));
        return *controller;
    }

    // Moving the handles settles nothing; the key does, Return to confirm and Escape to cancel. A
    // failed ASSERT leaves this helper only, and the calling test goes on.
    static void trim(VideoEditorWindowController& editor, double start, double end, int key) {
        editor.trim();
        ASSERT_TRUE(editor.player().isTrimming());
        editor.player().setTrimHandles(start, end);
        QTest::keyClick(&editor.player(), Qt::Key(key));
    }

    // Tells only that the export has ended, not that it worked, so callers check the file or the
    // HUD title afterwards.
    static void finish(VideoEditorWindowController& editor) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.model().exporting(); }, 60000));
    }

    static QByteArray hash(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QString saveFolder;
    // The test's own keeper of the editor's windows.
    WindowKeeper windows;
    VideoEditorWindowController::Services services;
    // An empty path stands for a cancelled dialog, the answer unless a test sets another.
    std::function<QString(QWidget*, const QString&, bool)> ask = [](QWidget*, const QString&,
                                                                    bool) { return QString(); };
};

TEST_F(VideoEditorTest, TrimLineFollowsConfirmedTrimsOnly) {
    auto& editor = edit(clip("twenty.mp4", {{64, 36}, 200, 10}));
    ASSERT_NEAR(editor.player().duration(), 20, 0.01);
    // Within a hundredth of a second of both ends: the whole video, no line.
    trim(editor, 0.005, 20 - 0.005, Qt::Key_Return);
    EXPECT_EQ(editor.model().trimText(), std::nullopt);
    EXPECT_EQ(editor.selectedRange().has_value(), false);

    trim(editor, 5, 12, Qt::Key_Return);
    EXPECT_EQ(editor.model().trimText(), QString("Trimmed 0:05 to 0:12"));
    EXPECT_TRUE(editor.bar().trimLabel()->isVisibleTo(&editor.window()));

    // A cancelled trim keeps the line and the range.
    trim(editor, 1, 2, Qt::Key_Escape);
    EXPECT_EQ(editor.model().trimText(), QString("Trimmed 0:05 to 0:12"));
    ASSERT_TRUE(editor.selectedRange().has_value());
    EXPECT_NEAR(editor.selectedRange()->start, 5, 0.001);
    // The range holds a start and a duration, not an end: 12 - 5 = 7.
    EXPECT_NEAR(editor.selectedRange()->duration, 7, 0.001);
}

TEST_F(VideoEditorTest, BarStartsFromTheStoredGifChoices) {
    // Lower than the editor accepts: the model raises it to 5, for which the picker has no entry,
    // and so nothing is selected there.
    defaults->setInteger("gifFPS", 3);
    // A stored width of 0 is shown as the Original entry.
    defaults->setInteger("gifMaxWidth", 0);
    auto& editor = edit(clip("short.mp4", {{64, 36}, 10, 10}), true);
    EXPECT_EQ(editor.window().windowTitle(), "Edit GIF");
    EXPECT_EQ(editor.model().gifFPS(), 5);
    EXPECT_EQ(editor.bar().frameRatePicker()->currentIndex(), -1) << "5 fps is not offered";
    EXPECT_EQ(editor.bar().widthPicker()->currentText(), "Original");
}

TEST_F(VideoEditorTest, InfoLineAndMuteFollowTheSource) {
    auto& silent = edit(clip("big.mp4", {{1920, 1080}, 10, 1}));
    const QString info = silent.model().infoText();
    EXPECT_TRUE(info.startsWith(QString::fromUtf8("0:10  \u00B7  1920 \u00D7 1080  \u00B7  ")))
        << info.toStdString();
    // isVisibleTo asks whether the control would show along with its window, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(silent.bar().muteToggle()->isVisibleTo(&silent.window()));

    auto& loud = edit(clip("loud.mp4", {{64, 36}, 10, 10, true}));
    VideoEditorBar& bar = loud.bar();
    EXPECT_TRUE(bar.muteToggle()->isVisibleTo(&loud.window()));
    EXPECT_TRUE(bar.qualityPicker()->isVisibleTo(&loud.window()));
    EXPECT_FALSE(bar.frameRatePicker()->isVisibleTo(&loud.window()));
    // Changed in the model alone; the bar has to follow by itself, swapping mute and quality for
    // frame rate and width.
    loud.model().setGif(true);
    EXPECT_FALSE(bar.muteToggle()->isVisibleTo(&loud.window()));
    EXPECT_FALSE(bar.qualityPicker()->isVisibleTo(&loud.window()));
    EXPECT_TRUE(bar.frameRatePicker()->isVisibleTo(&loud.window()));
    EXPECT_TRUE(bar.widthPicker()->isVisibleTo(&loud.window()));
}

// Switching the format never moves the buttons under the pointer: the window keeps its
// width and the export buttons their places, the info line giving way instead.
TEST_F(VideoEditorTest, TheFormatSwitchKeepsTheWindowsWidthAndTheButtonsPlaces) {
    auto& editor = edit(clip("wide.mp4", {{1920, 1080}, 10, 10, true}));
    QWidget& window = editor.window();
    window.resize(1000, window.height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    const int width = window.width();
    // Measured in the window's coordinates, so that a shift of a parent widget is noticed as well
    // as one of the button itself.
    const auto place = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)); };
    const QPoint save = place(editor.bar().saveButton());
    const QPoint saveAs = place(editor.bar().saveAsButton());
    // Saves a picture for viewing only when EDITOR_SHOTS names a folder; the test's outcome
    // doesn't depend on it.
    const auto keep = [&](const char* name) {
        if (const QString folder = qEnvironmentVariable("EDITOR_SHOTS"); !folder.isEmpty())
            window.grab().save(folder + "/video-editor-" + name + ".png");
    };
    keep("mp4");
    // Goes there, back and there again, as a shift could appear in one direction only. It ends on
    // GIF, which leaves the width picker showing for the check at the smallest width.
    for (bool gif : {true, false, true}) {
        editor.model().setGif(gif);
        QTest::qWait(20); // the layout settles on a posted request
        EXPECT_EQ(window.width(), width) << (gif ? "GIF" : "MP4");
        EXPECT_EQ(place(editor.bar().saveButton()), save) << (gif ? "GIF" : "MP4");
        EXPECT_EQ(place(editor.bar().saveAsButton()), saveAs) << (gif ? "GIF" : "MP4");
    }
    keep("gif");
    // At the smallest width every control still fits beside the others.
    window.resize(window.minimumWidth(), window.height());
    QTest::qWait(20);
    EXPECT_EQ(window.width(), window.minimumWidth());
    const QRect trim = editor.bar().trimButton()->geometry();
    EXPECT_LE(editor.bar().widthPicker()->geometry().right(),
              editor.bar().copyButton()->geometry().left());
    EXPECT_LT(trim.right(), editor.bar().formatPicker()->geometry().left());
}

// While an export runs, Save looks as disabled as Copy and Save As: faded, without its glow.
TEST_F(VideoEditorTest, SaveLooksDisabledDuringAnExport) {
    auto& editor = edit(clip("busy.mp4", {{64, 36}, 20, 10}));
    PrimaryButtonStyle* save = editor.bar().saveButton();
    // The highest grey level, 0 to 255, inside the button's rectangle. Fading lowers it, which
    // makes the look of the button comparable as one number.
    const auto brightest = [&] {
        // On the bar's own background, as it shows.
        const QImage image = editor.bar().grab(save->geometry()).toImage();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    const int enabled = brightest();
    editor.run(VideoEditorWindowController::Destination::save);
    // These checks come before finish(), which returns only when the export is over and Save is
    // enabled again.
    ASSERT_TRUE(editor.model().exporting());
    EXPECT_FALSE(save->isEnabled());
    // A drop of more than 60 levels is asked for, so a barely visible change doesn't pass as
    // disabled.
    EXPECT_LT(brightest(), enabled - 60) << "Save keeps its enabled look";
    finish(editor);
    EXPECT_EQ(brightest(), enabled);
}

TEST_F(VideoEditorTest, OneWindowPerFileAndOneExportAtATime) {
    const QString path = clip("once.mp4", {{64, 36}, 20, 10});
    auto& editor = edit(path);
    const qsizetype open = windows.all<VideoEditorWindowController>().size();
    // The same file spelled with "/./" must be recognised as open. Asking for GIF this time
    // changes nothing either: the title stays that of a recording.
    VideoEditorWindowController::open(services, tmp.path() + "/./once.mp4", true);
    EXPECT_EQ(windows.all<VideoEditorWindowController>().size(), open);
    EXPECT_EQ(editor.window().windowTitle(), "Edit Recording");

    editor.run(VideoEditorWindowController::Destination::save);
    EXPECT_TRUE(editor.model().exporting());
    EXPECT_FALSE(editor.bar().saveButton()->isEnabled());
    EXPECT_TRUE(editor.bar().trimButton()->isEnabled());
    EXPECT_TRUE(editor.bar().progressBar()->isVisibleTo(&editor.window()));
    // A maximum of 0 makes Qt draw a busy bar without a percentage.
    EXPECT_EQ(editor.bar().progressBar()->maximum(), 0) << "an MP4 export shows no fraction";
    editor.run(VideoEditorWindowController::Destination::save); // ignored
    finish(editor);
    // The clock stands still, so this export meets the name of the first one and gets " (2)"
    // instead of overwriting it.
    editor.run(VideoEditorWindowController::Destination::save);
    finish(editor);
    // Two files from three calls show that the one made during the export was ignored. The list is
    // sorted by name, and the space before "(2)" comes before the dot.
    EXPECT_EQ(QDir(saveFolder).entryList(QDir::Files),
              (QStringList{"Screen Recording 2026-03-04 at 09.05.07 (2).mp4",
                           "Screen Recording 2026-03-04 at 09.05.07.mp4"}));
    const QStringList huds = TestLogLines::hudTitles();
    EXPECT_EQ(huds.mid(huds.size() - 2), (QStringList{"Saved", "Saved"}));
}

TEST_F(VideoEditorTest, ExportsTheTrimmedSpanToEachDestination) {
    auto& editor = edit(clip("span.mp4", {{64, 36}, 200, 10}));
    trim(editor, 5, 12, Qt::Key_Return);

    editor.run(VideoEditorWindowController::Destination::save);
    finish(editor);
    const QString mp4 = saveFolder + "/Screen Recording 2026-03-04 at 09.05.07.mp4";
    EXPECT_NEAR(SegmentFixtures::duration(mp4), 7, 0.1);

    editor.model().setGif(true);
    // A rate above the clip's own 10 fps: 7 seconds at 15 fps make the 105 frames counted below,
    // where the source span has only 70.
    editor.model().setGifFPS(15);
    editor.run(VideoEditorWindowController::Destination::copy);
    EXPECT_EQ(editor.bar().progressBar()->maximum(), 1000) << "a GIF export shows its progress";
    finish(editor);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasUrls());
    // The clipboard carries a link to a file, not picture data, so the GIF must exist on disk, in
    // the drag folder rather than the save folder.
    const QString gif = data->urls().value(0).toLocalFile();
    EXPECT_EQ(QFileInfo(gif).absolutePath(), ImageExport::dragFolder());
    EXPECT_EQ(QFileInfo(gif).fileName(), "Screen Recording GIF 2026-03-04 at 09.05.07.gif");
    // With -count_frames ffprobe decodes the whole file and counts, instead of relying on what the
    // header says.
    EXPECT_EQ(SegmentFixtures::probe(gif, "stream=nb_read_frames", {"-count_frames"}),
              QStringList{"105"});
    EXPECT_EQ(TestLogLines::hudTitles().last(), "Copied GIF file");
}

TEST_F(VideoEditorTest, SaveAsNeverWritesIntoTheLibrary) {
    const QString kept = folder + "/kept.mp4";
    writeClip(kept, {{64, 36}, 10, 10});
    // Taken before the attempt, as a comparison of contents also catches a file that was
    // overwritten under the same name.
    const QByteArray before = hash(kept);
    auto& editor = edit(clip("source.mp4", {{64, 36}, 10, 10}));
    QString proposed;
    // Answers as a user who picks a file inside the library, and keeps the proposed path for the
    // check below.
    ask = [&](QWidget*, const QString& name, bool) {
        proposed = name;
        return kept;
    };
    editor.run(VideoEditorWindowController::Destination::saveAs);
    // Refused before an export begins, so there is nothing to wait for here.
    EXPECT_FALSE(editor.model().exporting());
    EXPECT_EQ(TestLogLines::hudTitles().last(), "Export failed");
    EXPECT_EQ(hash(kept), before);
    EXPECT_EQ(proposed, saveFolder + "/Screen Recording 2026-03-04 at 09.05.07.mp4");

    // Elsewhere the chosen file is written; a cancelled dialog does nothing.
    const QString chosen = tmp.path() + "/chosen.mp4";
    ask = [&](QWidget*, const QString&, bool) { return chosen; };
    editor.run(VideoEditorWindowController::Destination::saveAs);
    finish(editor);
    EXPECT_NEAR(SegmentFixtures::duration(chosen), 1, 0.1);
    ask = [](QWidget*, const QString&, bool) { return QString(); };
    // Marks the present end of the log, so that only titles logged after the cancelled dialog are
    // looked at; the earlier exports left theirs.
    const qsizetype log = TestLogLines::read().size();
    editor.run(VideoEditorWindowController::Destination::saveAs);
    EXPECT_FALSE(editor.model().exporting());
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList());
}

} // namespace

TEST_F(VideoEditorTest, FilesThatDoNotPlayOpenNoWindow) {
    const QString empty = tmp.path() + "/empty.mp4";
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = tmp.path() + "/notes.mp4";
    {
        // The block closes the file at its end, so the bytes are on disk before the editor opens
        // it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a movie\n").repeated(100));
    }
    const QString noise = tmp.path() + "/noise.mp4";
    {
        QFile file(noise);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(256 * 1024, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->generate());
        file.write(bytes);
    }
    // Nothing ever writes to this pipe, and a plain open for reading would wait for a writer. The
    // editor must still give its answer within the ten seconds allowed below.
    const QString fifo = tmp.path() + "/pipe.mp4";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The test's own standard output, reached through /proc: it may be a terminal, a pipe or a
    // file, depending on how the tests are run.
    const QString output = QStringLiteral("/proc/%1/fd/1").arg(QCoreApplication::applicationPid());
    for (const QString& path : {empty, text, noise, fifo, output}) {
        // Each path ends in the same title, so the count before the call is needed to tell a new
        // message from that of the path before.
        const int huds = TestLogLines::hudTitles().size();
        VideoEditorWindowController::open(services, path, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return TestLogLines::hudTitles().size() > huds; }, 10000))
            << path.toStdString();
        EXPECT_EQ(TestLogLines::hudTitles().last(), "Not a playable video") << path.toStdString();
        // Looked at only after the message, when the file has been judged; right after open()
        // there would be no window yet for a good file either.
        EXPECT_TRUE(windows.all<VideoEditorWindowController>().isEmpty()) << path.toStdString();
    }
}
