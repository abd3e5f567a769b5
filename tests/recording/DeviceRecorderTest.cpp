/*
 * Runs the device recorder from its window to the Studio call, with a fake camera session in place
 * of hardware. The fixture's environment() supplies the callbacks the controller works through,
 * and they read the fixture's fields when called, so a test changes the world by assigning to
 * those fields. Recordings go to a temporary folder, are imported into the history store and end
 * as a path in studioOpened. The tests wait by running the event loop, because device lists,
 * pictures and the finishing chain arrive asynchronously.
 */
#include "recording/session/DeviceRecorderController.h"

#include "FakeCameraSession.h"
#include "design/WindowKeeper.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "history/HistoryFixture.h"
#include "platform/media/AudioSource.h"
#include "recording/core/MediaImport.h"
#include "recording/session/DeviceRecorderView.h"
#include "studio/model/StudioSettings.h"
#include "support/FakeNavigator.h"
#include "support/TestLogLines.h"

#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// A namespace-scope initialiser, so it runs before the first test and the window-opened lines can
// be read back later.
const bool logOn = TestLogLines::enable();

// The device recorder with a file-backed fake device playing a test pattern, a real import
// into a library folder of its own, and the Studio's opening recorded.
class DeviceRecorderTest : public HistoryFixture {
protected:
    // The order matters: the importer is bound to the store, so open() has to come before it.
    void SetUp() override {
        HistoryFixture::SetUp();
        open();
        importer = std::make_unique<MediaImport>(*store, [](const ImportedMedia&) {});
        temporary = tmp.path() + "/cache";
        deviceFolder = tmp.path() + "/dev";
        QDir().mkpath(deviceFolder);
        // Static, so ffmpeg makes the pattern once per process and later tests reuse the decoded
        // frames.
        static const QList<QImage> pattern = FakeCameraSession::testPattern(tmp.path());
        clip = pattern;
    }
    void TearDown() override {
        if (auto* open = DeviceRecorderController::current(windows))
            open->window().close();
        // Lets the event loop work off what closing the window left behind while the fixture's
        // members still exist.
        QTest::qWait(50);
    }

    DeviceRecorderController::Environment environment() {
        DeviceRecorderController::Environment e;
        // Reads the field at each call rather than copying the list now, so a later change to
        // devices shows at the next refresh.
        e.devices = [this] { return QtFuture::makeReadyFuture(devices); };
        e.access = [this] { return QtFuture::makeReadyFuture(access); };
        e.makeSession = [this]() -> std::unique_ptr<CameraSession> {
            auto session = std::make_unique<FakeCameraSession>();
            session->clip = clip;
            // The controller owns the session. This list only observes it, and an entry must not
            // be used once its window has gone.
            sessions << session.get();
            return session;
        };
        e.sound = [](const QString&) { return std::unique_ptr<AudioSource>(); };
        e.importForStudio = [this](const QString& path) { return importer->importForStudio(path); };
        e.writeProject = [](const QString& video) {
            // The same three changes are repeated in the first test's expected settings, so the
            // two places have to be kept in step.
            StudioSettings project = StudioSettings::newProject(*Defaults::inMemory());
            project.setZoomEnabled(false);
            project.setDrawCursor(false);
            project.setDeviceFrame(true);
            return project.save(video);
        };
        navigator.onOpenStudio = [this](const QString& video) { studioOpened << video; };
        e.navigator = &navigator;
        e.deviceFolder = deviceFolder;
        e.temporaryFolder = temporary;
        return e;
    }

    DeviceRecorderController& openWindow() {
        DeviceRecorderController::show(windows, environment());
        DeviceRecorderController* c = DeviceRecorderController::current(windows);
        EXPECT_TRUE(c);
        return *c;
    }

    // Waits until the chosen device shows pictures.
    static bool showsPictures(DeviceRecorderController& c) {
        return QTest::qWaitFor([&] { return !c.preview().isNull(); }, 5000);
    }

    // Records for about ms milliseconds, ends by the button or by closing the window, and waits up
    // to 30 s for the Studio call. studioOpened must be empty beforehand, since an older entry
    // would satisfy the wait at once.
    bool recordFor(DeviceRecorderController& c, int ms, bool closeInstead = false) {
        QSignalSpy finished(&c, &DeviceRecorderController::recordingFinished);
        c.toggleRecording();
        EXPECT_TRUE(c.isRecording());
        QTest::qWait(ms);
        if (closeInstead)
            c.window().close();
        else
            c.toggleRecording();
        // The finishing chain outlives a closed window; it ends with the Studio call.
        return QTest::qWaitFor([&] { return !studioOpened.isEmpty(); }, 30000) || finished.wait(1);
    }

    // Counts only movies with the recorder's temporary name pattern, so other files in that folder
    // do not disturb the checks.
    QStringList temporaryMovies() const {
        return QDir(temporary).entryList({"device-*.mov"}, QDir::Files);
    }

    // The test's own keeper of the recorder's window, and the navigator the Studio opens
    // through.
    WindowKeeper windows;
    FakeNavigator navigator;
    std::unique_ptr<MediaImport> importer;
    QList<MediaDeviceInfo> devices{
        {"/dev/v4l/by-id/usb-Capture_Stick-video-index0", "Capture Stick"}};
    DeviceProbe::CameraAccess access = DeviceProbe::CameraAccess::granted;
    QList<QImage> clip;
    QList<FakeCameraSession*> sessions;
    QStringList studioOpened;
    QString temporary, deviceFolder;
};

TEST_F(DeviceRecorderTest, ARecordingBecomesAStudioVideoWithADeviceProject) {
    DeviceRecorderController& c = openWindow();
    ASSERT_TRUE(showsPictures(c));
    // No test code picked a device: the first of the list is selected by the controller itself.
    EXPECT_EQ(c.selectedID(), devices.first().id);
    // The first pictures may reach the preview before the opened device's status does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.status() == "Ready: Capture Stick"; }, 5000))
        << c.status().toStdString();

    ASSERT_TRUE(recordFor(c, 3000));
    ASSERT_EQ(studioOpened.size(), 1);
    const QString video = studioOpened.first();
    // The name must be 36 hexadecimal digits and dashes, the length of a written UUID, so the
    // temporary device-*.mov name is not carried into the library.
    EXPECT_TRUE(QRegularExpression("^[0-9a-fA-F-]{36}\\.mov$")
                    .match(QFileInfo(video).fileName())
                    .hasMatch())
        << video.toStdString();
    EXPECT_EQ(QFileInfo(video).absolutePath(), QFileInfo(folder).absoluteFilePath());
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().kind, CaptureKind::recording);
    // The wide tolerance allows for the time between pressing the button and the first and last
    // encoded pictures.
    EXPECT_NEAR(store->items().first().duration.value_or(0), 3.0, 0.6);

    // The project differs from a new one only in the three device fields.
    const auto loaded = StudioSettings::load(video);
    StudioSettings expected = StudioSettings::newProject(*Defaults::inMemory());
    expected.setZoomEnabled(false);
    expected.setDrawCursor(false);
    expected.setDeviceFrame(true);
    EXPECT_TRUE(QFile::exists(StudioSettings::fileFor(video)));
    EXPECT_EQ(loaded.settings, expected);

    EXPECT_EQ(temporaryMovies(), QStringList());
    QStringList opened;
    for (const QJsonObject& line : TestLogLines::read("window-opened"))
        opened << line.value("window").toString();
    EXPECT_TRUE(opened.contains("device-recorder"));
}

TEST_F(DeviceRecorderTest, OneWindowAndClosingWhileRecordingStillImports) {
    DeviceRecorderController& c = openWindow();
    // A second show() must reuse the open window: the controller stays the same and no second
    // session is made.
    DeviceRecorderController::show(windows, environment());
    EXPECT_EQ(DeviceRecorderController::current(windows), &c);
    EXPECT_EQ(sessions.size(), 1);
    ASSERT_TRUE(showsPictures(c));
    // A copy of the shared pointer, because the session is destroyed with the window and its flag
    // is read after that.
    const auto deviceOpen = sessions.first()->live;

    ASSERT_TRUE(recordFor(c, 1500, /*closeInstead=*/true));
    EXPECT_EQ(DeviceRecorderController::current(windows), nullptr);
    EXPECT_EQ(studioOpened.size(), 1);
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_EQ(temporaryMovies(), QStringList());
    // The device is closed with the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !*deviceOpen; }, 3000));
}

TEST_F(DeviceRecorderTest, DevicesComeAndGoAndNothingIsRecordedWithoutOne) {
    // Cleared before the window opens, so that the first reading of the list already finds
    // nothing.
    devices.clear();
    DeviceRecorderController& c = openWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.status().startsWith("Connect"); }, 3000));
    auto& view = static_cast<DeviceRecorderView&>(c.window());
    EXPECT_FALSE(view.picker().isVisibleTo(&view));
    EXPECT_FALSE(view.recordButton().isEnabled());
    c.toggleRecording();
    EXPECT_FALSE(c.isRecording());

    // A node appears in the device folder: the list is read again and the device chosen.
    devices = {{"/dev/video3", "Loopback"}, {"/dev/video4", "Capture Stick"}};
    // The new list is in place before this file appears, because its appearance triggers the
    // reading. The file can be empty: names and ids come from the devices callback, not from the
    // folder.
    QFile node(deviceFolder + "/video3");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.selectedID() == QString("/dev/video3"); }, 5000));
    EXPECT_TRUE(view.picker().isVisibleTo(&view));
    EXPECT_EQ(view.picker().count(), 2);

    // The chosen one goes away while idle: the other is chosen.
    devices = {{"/dev/video4", "Capture Stick"}};
    // Asks for the list directly here; the folder is not touched this time.
    c.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.selectedID() == QString("/dev/video4"); }, 3000));

    // While recording, a change of the list leaves the selection alone.
    ASSERT_TRUE(showsPictures(c));
    c.toggleRecording();
    devices.clear();
    c.refresh();
    // An unchanged selection gives no signal to wait for, so the test allows the refresh time to
    // do harm before it checks.
    QTest::qWait(600);
    EXPECT_EQ(c.selectedID(), QString("/dev/video4"));
    EXPECT_FALSE(view.picker().isEnabled());
    c.toggleRecording();
    // The recording still reaches the Studio with an empty device list. Waiting for it also keeps
    // the importer alive until the chain has used it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !studioOpened.isEmpty(); }, 30000));
}

TEST_F(DeviceRecorderTest, AFailedRecordingLeavesNoTemporaryMovie) {
    struct Case {
        const char* name;
        bool refuseImport; // the import fails (and has said why)
    };
    for (const Case& test :
         {Case{"the device gives no picture", false}, Case{"the import fails", true}}) {
        SCOPED_TRACE(test.name);
        auto e = environment();
        if (test.refuseImport)
            e.importForStudio = [](const QString&) {
                return QtFuture::makeReadyFuture(std::optional<QString>());
            };
        DeviceRecorderController::show(windows, e);
        DeviceRecorderController& c = *DeviceRecorderController::current(windows);
        ASSERT_TRUE(showsPictures(c));
        QSignalSpy finished(&c, &DeviceRecorderController::recordingFinished);
        // The fake goes on playing but finds no handler to call. This comes after showsPictures(),
        // which needs the handler, and takes the last session because each round opens a new one.
        if (!test.refuseImport) // pictures stop before the encoder gets any
            sessions.last()->setFrameHandler({});
        c.toggleRecording();
        QTest::qWait(300);
        c.toggleRecording();
        ASSERT_TRUE(finished.wait(30000));
        // The signal's first argument tells success from failure.
        EXPECT_EQ(finished.first().first().toBool(), false);
        EXPECT_EQ(temporaryMovies(), QStringList());
        EXPECT_TRUE(studioOpened.isEmpty());
        // Without closing, show() in the next round would return to this window and its old
        // environment, and the second case would never be tried.
        c.window().close();
        QTest::qWait(50);
    }
}

} // namespace
