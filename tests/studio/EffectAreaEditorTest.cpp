// The effect-area editor offscreen: a 1920 × 1080 canvas shown in a 1000 × 600 editor,
// driven by QTest presses and drags: where it shows, moving and resizing the rectangle with
// its clamps, and where the kind's label goes.
#include "studio/window/EffectAreaEditor.h"
#include "StudioModelFixture.h"
#include "studio/model/ZoomSegment.h"
#include "studio/render/StudioRenderer.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr double kNear = 0.0025; // pointer positions are whole points: 1/480 of the video

EffectSpan area(EffectSpan::Kind kind, double x, double y, double w, double h) {
    EffectSpan e;
    e.kind = kind;
    e.start = 2;
    e.end = 4;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.strength = 0.5;
    return e;
}

class EffectAreaEditorTest : public StudioModelTest {
protected:
    std::unique_ptr<QWidget> preview;
    EffectAreaEditor* editor = nullptr;
    QUuid id;

    void TearDown() override {
        preview.reset();
        model.reset();
    }

    // A model on a 1920 × 1080 recording holding `effect` (selected), and the editor over a
    // 1000 × 600 preview with the renderer the model makes for it.
    void open(const EffectSpan& effect, const StudioSettings& base = {}) {
        StudioSettings s = base;
        s.setEffects({effect});
        StudioModel::Recording recording;
        recording.source = source();
        recording.duration = 10;
        recording.sourceSize = QSizeF(1920, 1080);
        model = std::make_unique<StudioModel>(recording, s, media, chooser, *own.defaults,
                                              own.pictures, own.windows);
        QObject::connect(model.get(), &StudioModel::timelineChanged, [this] { ++timelineBuilds; });
        preview = std::make_unique<QWidget>();
        preview->resize(1000, 600);
        editor = new EffectAreaEditor(*model, preview.get());
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        id = effect.id;
        model->setSelection(StudioModel::Selection{StudioModel::Selection::Kind::effect, id});
        renew();
    }
    void renew() { model->setPreviewRenderer(model->makePreviewRenderer().result()); }

    EffectSpan shown() const { return model->settings().effects().first(); }
    QRectF rect() const {
        const EffectSpan e = shown();
        return QRectF(e.x, e.y, e.width, e.height);
    }
    QPoint at(double nx, double ny) const { return editor->editorPoint(QPointF(nx, ny)).toPoint(); }
    // Presses at `from`, moves in `steps` equal steps to `to` and releases.
    void dragFromTo(QPoint from, QPoint to, int steps = 4) {
        QTest::mousePress(editor, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(editor, from + (to - from) * i / steps);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    }
    void expectRect(const QRectF& expected, const char* what) {
        const QRectF r = rect();
        EXPECT_NEAR(r.x(), expected.x(), kNear) << what;
        EXPECT_NEAR(r.y(), expected.y(), kNear) << what;
        EXPECT_NEAR(r.width(), expected.width(), kNear) << what;
        EXPECT_NEAR(r.height(), expected.height(), kNear) << what;
    }
    void keepShot(const QString& name) {
        const QString keep = qEnvironmentVariable("STUDIO_SHOTS");
        if (keep.isEmpty())
            return;
        // The editor over a stand-in picture of the canvas, as the preview shows it.
        QImage shot(preview->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(QColor(0, 0, 0, 217));
        {
            QPainter p(&shot);
            QLinearGradient sky(editor->canvasBox().topLeft(), editor->canvasBox().bottomRight());
            sky.setColorAt(0, QColor(60, 80, 140));
            sky.setColorAt(1, QColor(140, 70, 110));
            p.fillRect(editor->canvasBox(), sky);
            editor->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        shot.save(keep + "/" + name + ".png");
    }
};

} // namespace

TEST_F(EffectAreaEditorTest, TheCanvasIsFittedInsideTheMargin) {
    open(area(EffectSpan::Kind::blur, 0.2, 0.2, 0.3, 0.3));
    EXPECT_EQ(editor->geometry(), preview->rect()) << "it covers the preview";
    EXPECT_EQ(model->previewRenderer()->canvas(), QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(editor->fitScale(), 0.5);
    EXPECT_EQ(editor->canvasBox(), QRectF(20, 30, 960, 540));
    for (QPointF n : {QPointF(0, 0), QPointF(0.25, 0.75), QPointF(1, 1)}) {
        const QPointF back = editor->normalizedPoint(editor->editorPoint(n));
        EXPECT_NEAR(back.x(), n.x(), 1e-9);
        EXPECT_NEAR(back.y(), n.y(), 1e-9);
    }
    EXPECT_TRUE(editor->isVisible());
    keepShot("effect-area-editor");

    preview->resize(800, 500);
    EXPECT_EQ(editor->geometry(), preview->rect()) << "and follows its size";
}

TEST_F(EffectAreaEditorTest, AMoveStopsAtTheVideoEdgesAndKeepsTheSize) {
    open(area(EffectSpan::Kind::blur, 0.2, 0.2, 0.3, 0.3));
    const QPoint middle = at(0.35, 0.35);
    dragFromTo(middle, middle + QPoint(800, 0));
    expectRect(QRectF(0.7, 0.2, 0.3, 0.3), "far right");
    EXPECT_DOUBLE_EQ(shown().width, 0.3);

    const QPoint now = at(0.85, 0.35);
    dragFromTo(now, now - QPoint(900, 0));
    expectRect(QRectF(0, 0.2, 0.3, 0.3), "past the left edge");
    EXPECT_DOUBLE_EQ(shown().width, 0.3);
    EXPECT_DOUBLE_EQ(shown().height, 0.3);
}

TEST_F(EffectAreaEditorTest, EveryDragStepWritesAndAPressElsewhereWritesNothing) {
    open(area(EffectSpan::Kind::pixelate, 0.2, 0.2, 0.3, 0.3));
    const QPoint middle = at(0.35, 0.35);
    dragFromTo(middle, middle + QPoint(40, 20), 8);
    EXPECT_EQ(timelineBuilds, 8);
    const EffectSpan after = shown();
    EXPECT_EQ(after.start, 2);
    EXPECT_EQ(after.strength, 0.5);

    // Outside the frame: nothing moves, and the press goes on to the preview.
    const QPoint empty = at(0.8, 0.8);
    dragFromTo(empty, empty + QPoint(-60, -60));
    EXPECT_EQ(shown(), after);
    // A press below the 1-point drag distance changes nothing either.
    QTest::mousePress(editor, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, middle);
    EXPECT_EQ(timelineBuilds, 8);
}

TEST_F(EffectAreaEditorTest, ACornerDragFlipsOverItsAnchorAndStaysOnTheVideo) {
    const struct {
        QPointF to; // where the bottom-right handle is dropped, in fractions of the video
        QRectF expected;
        const char* what;
    } cases[] = {
        {{0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}, "flipped over the top-left anchor"},
        {{0.2, 0.2}, {0.2, 0.2, 0.02, 0.02}, "dropped on the anchor"},
        {{0.6, 0.4}, {0.2, 0.2, 0.4, 0.2}, "plain resize"},
    };
    for (const auto& c : cases) {
        open(area(EffectSpan::Kind::blur, 0.2, 0.2, 0.3, 0.3));
        const QPoint handle = editor->handleRect(EffectAreaEditor::bottomRight).center().toPoint();
        dragFromTo(handle, at(c.to.x(), c.to.y()));
        expectRect(c.expected, c.what);
    }

    // Past the video's corner: the pointer is held at the edge.
    open(area(EffectSpan::Kind::blur, 0.2, 0.2, 0.3, 0.3));
    QPoint handle = editor->handleRect(EffectAreaEditor::bottomRight).center().toPoint();
    dragFromTo(handle, QPoint(995, 595));
    EXPECT_DOUBLE_EQ(rect().right(), 1.0);
    EXPECT_DOUBLE_EQ(rect().bottom(), 1.0);
    expectRect(QRectF(0.2, 0.2, 0.8, 0.8), "clamped to the edge");

    open(area(EffectSpan::Kind::highlight, 0.5, 0.5, 0.2, 0.2));
    handle = editor->handleRect(EffectAreaEditor::topLeft).center().toPoint();
    dragFromTo(handle, QPoint(2, 2));
    EXPECT_DOUBLE_EQ(rect().x(), 0.0);
    EXPECT_DOUBLE_EQ(rect().y(), 0.0);
    expectRect(QRectF(0, 0, 0.7, 0.7), "top-left past the corner");
}

TEST_F(EffectAreaEditorTest, ResizedAndMovedRectanglesNeverLeaveTheVideo) {
    using E = EffectAreaEditor;
    const struct {
        QRectF start;
        int handle;
        QPointF pointer;
        QRectF expected;
        const char* what;
    } corners[] = {
        // The anchor lies on the right edge: the smallest width still fits inside.
        {{0.9, 0.2, 0.1, 0.3}, E::topLeft, {1.3, 0.5}, {0.98, 0.5, 0.02, 0.02}, "anchor at 1"},
        {{0.0, 0.0, 0.1, 0.1}, E::bottomRight, {-0.5, -0.5}, {0, 0, 0.02, 0.02}, "anchor at 0"},
        // A stored rectangle wider than the video: the size is held to the video.
        {{-0.5, 0, 1.6, 0.5}, E::topRight, {1, 0}, {0, 0, 1, 0.5}, "wider than the video"},
    };
    for (const auto& c : corners) {
        const QRectF r = E::resized(c.start, c.handle, c.pointer);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-12) << c.what;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-12) << c.what;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-12) << c.what;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-12) << c.what;
    }
    // A stored width over 1 never moves the rectangle to a negative x.
    EXPECT_EQ(E::moved(QRectF(0.1, 0.1, 1.2, 0.3), QPointF(0.3, 0)), QRectF(0, 0.1, 1.2, 0.3));
    EXPECT_EQ(E::moved(QRectF(0.1, 0.1, 1.2, 0.3), QPointF(-0.3, 0)), QRectF(0, 0.1, 1.2, 0.3));
}

TEST_F(EffectAreaEditorTest, NothingShowsForAHideCursorSpanOrWithoutARenderer) {
    open(area(EffectSpan::Kind::hideCursor, 0.2, 0.2, 0.3, 0.3));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->effectFrame().isNull());

    // Becoming a blur shows it; a selection elsewhere or no renderer hides it again.
    model->updateEffect(id, [](EffectSpan& e) { e.kind = EffectSpan::Kind::blur; });
    EXPECT_TRUE(editor->isVisible());
    model->setPreviewRenderer(nullptr);
    EXPECT_FALSE(editor->isVisible());
    renew();
    EXPECT_TRUE(editor->isVisible());
    model->setSelection(std::nullopt);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(EffectAreaEditorTest, AnEffectOutsideThePlayheadIsStillEdited) {
    open(area(EffectSpan::Kind::blur, 0.2, 0.2, 0.3, 0.3));
    model->setCurrentTime(8); // the span is 2…4
    EXPECT_TRUE(editor->isVisible());
    const QPoint middle = at(0.35, 0.35);
    dragFromTo(middle, at(0.45, 0.35));
    expectRect(QRectF(0.3, 0.2, 0.3, 0.3), "moved by a tenth of the video");
}

TEST_F(EffectAreaEditorTest, TheLabelStaysInsideTheCanvasNearItsTop) {
    // Frame tops 10 and 100 points below the canvas's top.
    open(area(EffectSpan::Kind::highlight, 0.3, 0.5, 0.2, 0.2));
    const QRectF box = editor->canvasBox();
    const double nearTop = editor->normalizedPoint(QPointF(box.center().x(), box.top() + 10)).y();
    model->updateEffect(id, [&](EffectSpan& e) { e.y = nearTop; });
    EXPECT_NEAR(editor->effectFrame().top(), box.top() + 10, 1e-9);
    EXPECT_DOUBLE_EQ(editor->labelRect().top(), box.top() + 4);
    EXPECT_EQ(editor->labelRect().left(), editor->effectFrame().left());
    keepShot("effect-area-label-at-top");

    const double lower = editor->normalizedPoint(QPointF(box.center().x(), box.top() + 100)).y();
    model->updateEffect(id, [&](EffectSpan& e) { e.y = lower; });
    EXPECT_NEAR(editor->labelRect().top(), editor->effectFrame().top() - 22, 1e-9);

    // The handles' hit squares are 22 points, centred on the corners.
    const QRectF handle = editor->handleRect(EffectAreaEditor::topRight);
    EXPECT_EQ(handle.size(), QSizeF(22, 22));
    EXPECT_EQ(handle.center(), editor->effectFrame().topRight());
}

TEST_F(EffectAreaEditorTest, AZoomedPreviewPlacesTheFrameThroughItsCamera) {
    // The renderer of a project zoomed 2× on the centre (not the unzoomed preview the model
    // makes while an effect is selected): the frame follows the camera.
    ZoomSegment z;
    z.start = 0;
    z.end = 10;
    z.scale = 2;
    z.follow = false;
    StudioSettings s;
    s.setSegments({z});
    open(area(EffectSpan::Kind::blur, 0.4, 0.4, 0.2, 0.2), s);
    model->setPreviewRenderer(model->makeRenderer().result());
    model->setCurrentTime(5);
    const StudioRenderer::Camera camera = model->previewRenderer()->camera(5);
    ASSERT_GT(camera.scale, 1.9);
    EXPECT_NEAR(editor->effectFrame().width(),
                camera.scale * 0.5 * 0.2 * model->previewRenderer()->videoRect().width(), 1e-6);
    const QPointF back = editor->normalizedPoint(editor->effectFrame().topLeft());
    EXPECT_NEAR(back.x(), 0.4, 1e-9);
    EXPECT_NEAR(back.y(), 0.4, 1e-9);
}
