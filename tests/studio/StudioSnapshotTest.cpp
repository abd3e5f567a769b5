// The Studio snapshot scene: the sample edits and their timeline, fresh ids per call, the
// camera seen through the placeholder file in a private folder, the selections, and what
// the rendered editor shows.
#include "studio/window/StudioSnapshot.h"
#include "selftest/UISnapshotTest.h"
#include "studio/window/EffectAreaEditor.h"
#include "studio/window/StudioInspector.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayerView.h"
#include "studio/window/StudioRootView.h"
#include "studio/window/StudioTimeline.h"
#include "studio/window/StudioWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The project with every id replaced by its position, so two samples compare by value.
StudioSettings withoutIds(StudioSettings s) {
    // The lambda takes each list by value and returns the renumbered copy, which is why every
    // result has to go back through its setter. One generic lambda serves all five lists because
    // it relies only on their items having an `id`.
    const auto renumber = [](auto list) {
        // Numbering starts at 1, so the first item gets a non-null id; `QUuid(0, 0, ...)` would be
        // the null id. The same position gives the same id in both projects, so a changed order
        // still shows up as a difference.
        for (int i = 0; i < list.size(); ++i)
            list[i].id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        return list;
    };
    s.setSegments(renumber(s.segments()));
    s.setClipEdits(renumber(s.clipEdits()));
    s.setEffects(renumber(s.effects()));
    s.setCaptions(renumber(s.captions()));
    s.setCameraSpans(renumber(s.cameraSpans()));
    return s;
}

TEST(StudioSnapshot, TheSampleTimelineAndPlayheads) {
    for (const bool speed : {false, true}) {
        const std::unique_ptr<QWidget> scene = StudioSnapshot::view(speed);
        StudioModel* model = StudioSnapshot::modelOf(scene.get());
        ASSERT_NE(model, nullptr);
        EXPECT_NEAR(model->timeline().outputDuration(), 29.3, 1e-9);
        EXPECT_DOUBLE_EQ(model->currentTime(), speed ? 16 : 6);
        // Source time and output time differ because edits shorten what comes before the playhead:
        // 6 s in the recording plays at 4.8 s, and 16 s plays at 10.3 s. The tolerance absorbs
        // floating-point sums.
        EXPECT_NEAR(model->outputTime(), speed ? 10.3 : 4.8, 1e-9);
        EXPECT_EQ(model->duration(), 40);
        EXPECT_EQ(model->sourceSize(), QSizeF(1920, 1080));
        // Equal keys mean the model regards its built composition as belonging to the current
        // edits.
        EXPECT_EQ(model->builtCompositionKey(), model->settings().compositionKey());
        // The optional is dereferenced below, so an empty selection has to end the test here.
        ASSERT_TRUE(model->selection());
        const StudioSettings& s = model->settings();
        if (speed)
            EXPECT_EQ(
                *model->selection(),
                (StudioModel::Selection{StudioModel::Selection::Kind::clip, s.clipEdits()[1].id}));
        else
            EXPECT_EQ(
                *model->selection(),
                (StudioModel::Selection{StudioModel::Selection::Kind::effect, s.effects()[0].id}));
        EXPECT_EQ(scene->size(), QSize(1280, 820));
        EXPECT_FALSE(scene->isVisible()) << "no window is shown";
        // The model holds only a path for the recording; nothing exists at that path even while
        // the scene is alive.
        EXPECT_FALSE(QFile::exists(model->source())) << "the source itself is never made";
    }
}

TEST(StudioSnapshot, TwoCallsGiveNewIdsAndTheSameValues) {
    const StudioSettings a = StudioSnapshot::sampleProject();
    const StudioSettings b = StudioSnapshot::sampleProject();
    EXPECT_NE(a.segments()[0].id, b.segments()[0].id);
    EXPECT_NE(a.captions()[11].id, b.captions()[11].id);
    EXPECT_NE(a.effects()[0].id, b.effects()[0].id);
    // Equality of settings includes the ids. Together with the next check this shows that the ids
    // are the only difference between the two projects.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(withoutIds(a) == withoutIds(b));
    ASSERT_EQ(a.captions().size(), 12);
    EXPECT_EQ(a.captions()[0].text, "Caption 1");
    EXPECT_DOUBLE_EQ(a.captions()[11].start, 33.4);
    EXPECT_DOUBLE_EQ(a.captions()[11].end, 35.6);
    EXPECT_EQ(a.musicPath(), QStringLiteral("/Music/Upbeat Loop.m4a"));

    // Both scenes stay alive until the end of the test because the settings compared below belong
    // to their models.
    const std::unique_ptr<QWidget> first = StudioSnapshot::view(false);
    const std::unique_ptr<QWidget> second = StudioSnapshot::view(false);
    const StudioSettings& x = StudioSnapshot::modelOf(first.get())->settings();
    const StudioSettings& y = StudioSnapshot::modelOf(second.get())->settings();
    EXPECT_NE(x.clipEdits()[0].id, y.clipEdits()[0].id);
    EXPECT_TRUE(withoutIds(x) == withoutIds(y));
}

TEST(StudioSnapshot, BothScenesShowTheCameraThroughAPrivatePlaceholder) {
    QString folder;
    for (const bool speed : {false, true}) {
        for (const bool inspectorOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << " inspector " << inspectorOnly);
            std::unique_ptr<QWidget> scene =
                inspectorOnly ? StudioSnapshot::inspector(speed) : StudioSnapshot::view(speed);
            StudioModel* model = StudioSnapshot::modelOf(scene.get());
            ASSERT_NE(model, nullptr);
            EXPECT_TRUE(model->hasCamera());
            // The camera path is derived from the source path, so the placeholder must carry the
            // name this function gives for the scene's source.
            const QString camera = StudioWindowController::cameraFileFor(model->source());
            EXPECT_TRUE(QFile::exists(camera));
            // The placeholder has no content: a file of zero bytes is enough for the scene to
            // count as having a camera.
            EXPECT_EQ(QFileInfo(camera).size(), 0);
            folder = QFileInfo(camera).absolutePath();
            // Canonical paths resolve symbolic links. Without that, two spellings of the same
            // temporary folder would count as different and the check would pass wrongly.
            EXPECT_NE(QDir(folder).canonicalPath(), QDir(QDir::tempPath()).canonicalPath())
                << "a folder of its own, not the shared one";
            // Masking with the six group and other bits and expecting an empty result means nobody
            // but the owner has access. The owner's own bits are left out of the comparison.
            EXPECT_EQ(QFileInfo(folder).permissions() &
                          (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther | QFileDevice::ExeOther),
                      QFileDevice::Permissions());
            // The inspector scene has no `StudioRootView` to ask, so its camera section is looked
            // up by object name. The full view is asked through its root, which also gives access
            // to the timeline's camera lane.
            if (inspectorOnly) {
                EXPECT_EQ(scene->width(), 300);
                EXPECT_NE(scene->findChild<QWidget*>("section:Camera"), nullptr);
            } else {
                auto* root = scene->findChild<StudioRootView*>();
                ASSERT_NE(root, nullptr);
                EXPECT_NE(root->inspector()->section("Camera"), nullptr);
                EXPECT_TRUE(root->timeline()->axis().hasCamera);
            }
            // The scene is destroyed by hand so that the cleanup can be checked within the same
            // pass; `folder` is a plain string and outlives it.
            scene.reset();
            EXPECT_FALSE(QFileInfo::exists(folder)) << "removed with the scene";
        }
    }
}

TEST(StudioSnapshot, TheRenderedMaskSceneRingsTheSelectedPixelateBlock) {
    const std::unique_ptr<QWidget> scene = StudioSnapshot::view(false);
    auto* root = scene->findChild<StudioRootView*>();
    ASSERT_NE(root, nullptr);
    const QImage image = UISnapshotTest::render(*scene);
    ASSERT_FALSE(image.isNull());
    // The image has a margin of 28 points on each side and two pixels per point: 1280 + 56 = 1336
    // and 820 + 56 = 876, then doubled.
    EXPECT_EQ(image.size(), QSize(1336, 876) * 2);

    StudioTimeline* timeline = root->timeline();
    const StudioModel* model = StudioSnapshot::modelOf(scene.get());
    const QUuid selected = model->selection()->id;
    // It stays empty if no block is marked as selected, which the assertion after the loop turns
    // into a failure instead of a read of an empty optional.
    std::optional<QRectF> block;
    for (const TimelineBlock& b : timeline->blocks())
        if (b.selected) {
            EXPECT_EQ(b.id, selected);
            block = timeline->blockRect(b);
        }
    ASSERT_TRUE(block);
    // The ring: a near-white line 1 to 3 points inside the block's top and bottom edges,
    // across its middle.
    const QPointF origin = QPointF(timeline->mapTo(scene.get(), QPoint(0, 0))) + QPointF(28, 28);
    // Takes timeline coordinates in points. `origin` already includes the 28-point margin, and the
    // factor 2 turns points into image pixels.
    const auto pixel = [&](double x, double y) {
        return image.pixelColor(int((origin.x() + x) * 2), int((origin.y() + y) * 2));
    };
    int ringPixels = 0;
    // Samples every 4 points and keeps 8 points away from the block's left and right ends.
    for (double x = block->left() + 8; x < block->right() - 8; x += 4) {
        const QColor top = pixel(x, block->top() + 1.5);
        const QColor bottom = pixel(x, block->bottom() - 1.5);
        // The condition adds 1 or 0, and a column counts only if both its top and its bottom
        // sample are bright, so a line on one edge alone scores nothing.
        ringPixels += top.lightness() > 215 && bottom.lightness() > 215;
    }
    // There is about one sample per 4 points of the sampled width, and more than 80 percent must
    // be bright. A block 216 points wide gives 50 samples and needs at least 41.
    EXPECT_GT(ringPixels, int((block->width() - 16) / 4 * 0.8));
}

// The dashed frame of the effect-area editor over the preview, at the selected pixelate
// box: the frame has the box's proportions on the 16:9 recording, and the picture's bright
// pixels outside the kind label are the frame and its handles, where the editor says.
TEST(StudioSnapshot, TheRenderedMaskSceneFramesTheEffectAreaOverThePreview) {
    const std::unique_ptr<QWidget> scene = StudioSnapshot::view(false);
    auto* root = scene->findChild<StudioRootView*>();
    ASSERT_NE(root, nullptr);
    EffectAreaEditor* editor = root->effectAreaEditor();
    // Rendering lays the scene out; the editor's geometry is known from then on.
    const QImage image = UISnapshotTest::render(*scene);
    const QRectF frame = editor->effectFrame();
    ASSERT_FALSE(frame.isEmpty()) << "the editor shows over the preview";
    // The box is 0.3 of the recording's width and 0.12 of its height, so its shape in pixels is
    // 576 to 129.6, about 4.44 to 1.
    EXPECT_NEAR(frame.width() / frame.height(), (0.3 * 1920) / (0.12 * 1080), 0.1);

    const QPoint offset = editor->mapTo(scene.get(), QPoint(0, 0)) + QPoint(28, 28);
    // The label is moved into image points and widened by one point on each side, so that its soft
    // edges are not taken for parts of the frame.
    const QRectF label = editor->labelRect().translated(offset).adjusted(-1, -1, 1, 1);
    const QRect area = QRect(offset, editor->size());
    // Collects the bounding box of the bright pixels. Uniting a null rectangle with another gives
    // the other one, so the first bright pixel sets the box and later ones extend it.
    QRect bright;
    // The loops run over image pixels, while the label is held in points, hence the division by 2
    // in the test.
    for (int y = area.top() * 2; y < area.bottom() * 2; ++y)
        for (int x = area.left() * 2; x < area.right() * 2; ++x)
            if (!label.contains(QPointF(x / 2.0, y / 2.0)) &&
                image.pixelColor(x, y).lightness() > 230)
                bright = bright.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(bright.isEmpty());
    // The handles (11 points across) stick out half their size beyond the frame's corners.
    const QRectF expected = frame.translated(offset).adjusted(-5.5, -5.5, 5.5, 5.5);
    // Converts the pixel box back to points as a `QRectF`, whose right edge is x plus width.
    // `QRect::right()` would give one less.
    const QRectF drawn(bright.x() / 2.0, bright.y() / 2.0, bright.width() / 2.0,
                       bright.height() / 2.0);
    EXPECT_NEAR(drawn.left(), expected.left(), 2);
    EXPECT_NEAR(drawn.top(), expected.top(), 2);
    EXPECT_NEAR(drawn.right(), expected.right(), 2);
    EXPECT_NEAR(drawn.bottom(), expected.bottom(), 2);
}

} // namespace
