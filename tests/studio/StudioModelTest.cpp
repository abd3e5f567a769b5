// The editor model's change rule (one save and one rebuild per burst of writes), its
// selection rule, the preview renderer, and saving that survives quitting and failures.
#include "StudioModelFixture.h"

#include "studio/render/StudioRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <unistd.h>

namespace {

// An upper limit for waits on a condition; they end as soon as the condition holds, so a generous
// value costs time only in a failing test.
constexpr int kWaitMs = 5000;

// A file that cannot be opened gives empty bytes, so the tests assert that it exists before they
// parse the result.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `ms` counts from the start of `clock`, not from this call. After a 50 ms sleep, waitUntil(clock,
// 100) therefore waits only about 50 ms more, and the checkpoints of a test stay on one time line.
void waitUntil(const QElapsedTimer& clock, int ms) {
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

EffectSpan effect(EffectSpan::Kind kind, double start = 1, double end = 3) {
    EffectSpan e;
    e.kind = kind;
    e.start = start;
    e.end = end;
    return e;
}

} // namespace

TEST_F(StudioModelTest, WritesCloserThanTheDelayGiveOneSaveAndOneRebuild) {
    make();
    QElapsedTimer clock;
    clock.start();
    edit([](StudioSettings& s) { s.setDefaultZoom(2.0); });
    QThread::msleep(50); // no event is handled in between, so no timer can fire
    edit([](StudioSettings& s) { s.setDefaultZoom(2.4); });
    EXPECT_EQ(timelineBuilds, 2) << "the timeline follows every write at once";

    waitUntil(clock, 100);
    EXPECT_FALSE(QFile::exists(projectFile())) << "0.10 s after the first write";
    // At 150 ms the first write is 150 ms old but the second only about 100 ms, so this checkpoint
    // tells a restarted delay from one that kept running.
    waitUntil(clock, 150);
    EXPECT_FALSE(QFile::exists(projectFile())) << "the second write restarts the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(projectFile()); }, kWaitMs));
    // Runs for longer than another full delay, so that a second save or rebuild would have
    // happened before the counts are compared.
    pump(StudioModel::kSaveDelayMs + 60);

    // Comparing the whole vector checks the number of rebuilds and their argument together.
    EXPECT_EQ(rebuilds, std::vector<bool>{false}) << "a zoom change only redraws";
    EXPECT_EQ(StudioSettings::fromJson(fileBytes(projectFile())).defaultZoom(), 2.4);
    // Still two: the save itself must not announce another timeline change.
    EXPECT_EQ(timelineBuilds, 2);
}

TEST_F(StudioModelTest, AnEqualWriteDoesNothing) {
    StudioSettings start;
    start.setDefaultZoom(2.0);
    make(start);
    model->setSettings(start);
    // Checked before any event is handled, so it shows that no save was scheduled at all, not that
    // one has already finished.
    EXPECT_FALSE(model->savePending());
    EXPECT_EQ(timelineBuilds, 0);
    pump(StudioModel::kSaveDelayMs + 60);
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_FALSE(QFile::exists(projectFile()));
}

// The argument of the rebuild compares the composition key after a burst with the key at
// the previous save, not with the one before each write.
TEST_F(StudioModelTest, TheMovieIsRebuiltOnlyWhenTheCompositionKeyMovedSinceTheLastSave) {
    struct Case {
        const char* name;
        // A case is a list of bursts and a burst a list of writes; `expected` has one entry for
        // each burst, because a burst ends in one rebuild.
        std::vector<std::vector<std::function<void(StudioSettings&)>>> bursts;
        std::vector<bool> expected;
    };
    const auto clickOn = [](StudioSettings& s) { s.setClickSound(true); };
    const auto clickOff = [](StudioSettings& s) { s.setClickSound(false); };
    const auto look = [](StudioSettings& s) { s.setCursorSize(2.5); };
    const auto trim = [](StudioSettings& s) { s.setTrimStart(1); };
    // In the first case the click sound goes on and off again before the save, so the key ends
    // where it began and the argument is false. In the third, the first save takes over the new
    // key, so the look change after it gives false instead of a second true.
    const std::vector<Case> cases{
        {"click sound on and off in one burst", {{clickOn, clickOff}}, {false}},
        {"click sound on", {{clickOn}}, {true}},
        {"click sound on, then a look change", {{clickOn}, {look}}, {true, false}},
        {"a look change and a trim in one burst", {{look, trim}}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuilds.clear();
        // A new model with default settings gives each case the same starting key, whatever the
        // case before changed.
        make();
        for (const auto& burst : c.bursts) {
            const size_t before = rebuilds.size();
            for (const auto& change : burst)
                edit(change);
            // Waits for this burst's rebuild before the next burst starts; otherwise the writes of
            // both would fall into one delay and give a single rebuild.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilds.size() > before; }, kWaitMs));
        }
        pump(StudioModel::kSaveDelayMs + 60);
        EXPECT_EQ(rebuilds, c.expected);
    }
}

TEST_F(StudioModelTest, AChangeSavedBeforeTheOwnerListensMovesTheBuiltKey) {
    make();
    // Takes away the callback make() installed, so the next save has nobody to tell.
    model->setOnRebuild({});
    edit([](StudioSettings& s) { s.setVolume(0.5); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->savePending(); }, kWaitMs));
    EXPECT_EQ(model->builtCompositionKey(), model->settings().compositionKey());

    model->setOnRebuild([this](bool movie) { rebuilds.push_back(movie); });
    // The cursor size is no part of the composition key. Had the unheard volume change left the
    // built key behind, this save would still see a difference and report true.
    edit([](StudioSettings& s) { s.setCursorSize(2.5); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilds.empty(); }, kWaitMs));
    EXPECT_EQ(rebuilds, std::vector<bool>{false});
}

// Selecting or deselecting an area effect (blur, pixelate, highlight) asks for a new
// preview renderer; moving between two selections of the same status does not.
TEST_F(StudioModelTest, ThePreviewIsRenewedWhenTheSelectionStartsOrStopsBeingAnAreaEffect) {
    StudioSettings start;
    const EffectSpan blur = effect(EffectSpan::Kind::blur);
    const EffectSpan pixelate = effect(EffectSpan::Kind::pixelate);
    const EffectSpan hide = effect(EffectSpan::Kind::hideCursor);
    const EffectSpan highlight = effect(EffectSpan::Kind::highlight);
    // All four effects are in the project from the start, so the steps below change nothing but
    // the selection.
    start.setEffects({blur, pixelate, hide, highlight});
    ZoomSegment zoom;
    zoom.start = 1;
    zoom.end = 2;
    start.setSegments({zoom});
    make(start);

    using Kind = StudioModel::Selection::Kind;
    const auto pick = [](Kind kind, const QUuid& id) {
        return std::optional<StudioModel::Selection>(StudioModel::Selection{kind, id});
    };
    struct Step {
        const char* name;
        std::optional<StudioModel::Selection> selection;
        bool renews;
    };
    // The steps depend on their order, as each is judged against the selection left by the one
    // before. Blur to pixelate stays within area effects and renews nothing; pixelate to
    // hide-cursor leaves them and renews. An unknown effect id counts as no area effect, and the
    // blur's id under the clip kind does too, since the kind decides which list the id belongs to.
    const std::vector<Step> steps{
        {"a blur after nothing", pick(Kind::effect, blur.id), true},
        {"a pixelate after a blur", pick(Kind::effect, pixelate.id), false},
        {"a hide-cursor after a pixelate", pick(Kind::effect, hide.id), true},
        {"a highlight after a hide-cursor", pick(Kind::effect, highlight.id), true},
        {"a zoom after a highlight", pick(Kind::zoom, zoom.id), true},
        {"nothing after a zoom", std::nullopt, false},
        {"an effect that is no longer in the project", pick(Kind::effect, QUuid::createUuid()),
         false},
        {"a clip edit with the blur's id", pick(Kind::clip, blur.id), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        rebuilds.clear();
        model->setSelection(step.selection);
        // No event is handled between the selection and this check, so the callback has to come
        // from within setSelection(). The argument is false because a selection leaves the movie
        // as it is.
        EXPECT_EQ(rebuilds, step.renews ? std::vector<bool>{false} : std::vector<bool>{});
    }
    EXPECT_FALSE(model->selectedEffect());
    // The id is reported as selected although the project holds no clip edit with it.
    EXPECT_EQ(model->selectedClip(), blur.id);
}

TEST_F(StudioModelTest, WithAnAreaEffectSelectedThePreviewShowsTheWholeRecording) {
    StudioSettings start;
    // Zoom, the side layout and the camera span are all set to something the preview has to
    // override; with plain defaults the checks below could pass without any override.
    start.setResolution(144);
    start.setZoomEnabled(true);
    start.setCameraLayout(CameraLayout::side);
    CameraSpan span;
    span.start = 1;
    span.end = 3;
    span.layout = CameraLayout::camera;
    start.setCameraSpans({span});
    const EffectSpan blur = effect(EffectSpan::Kind::blur);
    start.setEffects({blur});
    make(start);
    model->setSelection(StudioModel::Selection{StudioModel::Selection::Kind::effect, blur.id});

    // result() blocks until the future has its renderer, so no event loop is needed here.
    const auto preview = model->makePreviewRenderer().result();
    EXPECT_FALSE(preview->settings().zoomEnabled());
    EXPECT_EQ(preview->settings().cameraLayout(), CameraLayout::overlay);
    EXPECT_TRUE(preview->settings().cameraSpans().isEmpty());
    EXPECT_EQ(model->settings(), start) << "the project keeps the user's values";
    // The ordinary renderer ignores the selection and gets the settings unchanged.
    EXPECT_EQ(model->makeRenderer().result()->settings(), start);

    model->setSelection(std::nullopt);
    EXPECT_EQ(model->makePreviewRenderer().result()->settings(), start);
}

TEST_F(StudioModelTest, EveryVoiceWriteRenewsThePreview) {
    make();
    model->setVoice(std::nullopt);
    // The second write equals the first and still renews the preview, unlike an equal write of the
    // settings, which is dropped.
    model->setVoice(std::nullopt);
    EXPECT_EQ(rebuilds, (std::vector<bool>{false, false}));
}

TEST_F(StudioModelTest, PendingEditsAreSavedWhenTheApplicationQuits) {
    make();
    edit([](StudioSettings& s) { s.setVolume(0.3); });
    // What the application does when its event loop ends; nothing else runs in between.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // No event has been handled since the edit, so the save timer cannot have fired and the file
    // must come from the quit signal's handler.
    ASSERT_TRUE(QFile::exists(projectFile()));
    EXPECT_EQ(StudioSettings::fromJson(fileBytes(projectFile())).volume(), 0.3);
    EXPECT_FALSE(model->savePending());
}

TEST_F(StudioModelTest, PendingEditsAreSavedWhenTheModelGoes) {
    make();
    edit([](StudioSettings& s) { s.setVolume(0.3); });
    // Destroys the model with its save still pending and without returning to the event loop.
    model.reset();
    ASSERT_TRUE(QFile::exists(projectFile()));
    EXPECT_EQ(StudioSettings::fromJson(fileBytes(projectFile())).volume(), 0.3);
}

TEST_F(StudioModelTest, AModelThatSavesNothingLeavesNoProjectBehind) {
    make();
    model->setSavesProject(false);
    edit([](StudioSettings& s) { s.setVolume(0.3); });
    // Ends the delay at once. This and the destruction further down are two separate ways to a
    // save, and neither may write a file.
    model->flushSave();
    EXPECT_EQ(model->settings().volume(), 0.3);
    ASSERT_EQ(rebuilds.size(), 1u) << "the delayed save still rebuilds";
    edit([](StudioSettings& s) { s.setVolume(0.4); });
    model.reset();
    EXPECT_FALSE(QFile::exists(projectFile()));
}

// A folder that takes no files (read-only; for root, who writes anyway, one that went away)
// cannot take the project: the user is told once, not at every change, and told again after
// a save that worked.
TEST_F(StudioModelTest, AFailedSaveIsToldOnceUntilASaveWorksAgain) {
    make();
    const bool root = geteuid() == 0;
    const QString folder = dir.path();
    // Returns whether the switch worked, so callers can assert it. The execute permission stays
    // set in both states, since without it files in the folder could not even be looked up.
    const auto refuseFiles = [&](bool refuse) {
        if (root)
            return refuse ? QDir(folder).removeRecursively() : QDir().mkpath(folder);
        return QFile::setPermissions(folder, refuse ? QFile::ReadOwner | QFile::ExeOwner
                                                    : QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner);
    };
    const auto failures = [this] {
        return hudTitles().filter(QStringLiteral("Couldn't save the project")).size();
    };
    ASSERT_TRUE(refuseFiles(true));
    edit([](StudioSettings& s) { s.setVolume(0.3); });
    model->flushSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures() == 1; }, kWaitMs));
    const std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->detail.isEmpty()) << "the reason is given";
    EXPECT_EQ(shown->symbol, "exclamationmark.triangle.fill");

    edit([](StudioSettings& s) { s.setVolume(0.4); });
    model->flushSave();
    // Gives a wrongly repeated message time to reach the log before the count is taken.
    pump(100);
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(model->settings().volume(), 0.4) << "the project stays in memory";

    ASSERT_TRUE(refuseFiles(false));
    edit([](StudioSettings& s) { s.setVolume(0.5); });
    model->flushSave();
    pump(100);
    ASSERT_TRUE(QFile::exists(projectFile()));
    EXPECT_EQ(failures(), 1);

    // The file has to go while the folder is still writable. If it stayed, a save could write into
    // the existing file even though the folder refuses new ones.
    ASSERT_TRUE(QFile::remove(projectFile()));
    ASSERT_TRUE(refuseFiles(true));
    edit([](StudioSettings& s) { s.setVolume(0.6); });
    model->flushSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures() == 2; }, kWaitMs));
    // Gives the folder its permissions back so that the temporary directory can be removed at the
    // end.
    ASSERT_TRUE(refuseFiles(false));
}
