// Frame rendering: the zoom camera, cursor opacity, camera layout states and the mapping of
// output points, then marker pictures rendered through the whole frame.
#include "selftest/StudioSelfTest.h"
#include "studio/model/SmartZoom.h"
#include "studio/model/StudioSpans.h"
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"
#include "support/TestDocumentServices.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtConcurrent/QtConcurrent>
#include <cmath>

namespace {

// The synthetic pointer of the Studio self-check: a 960 × 540 region, 4 s at 60 Hz, moving
// right and a little down, resting from 1.6 to 2.6 s, then moving back left and down, with a
// small jitter; three clicks.
std::shared_ptr<const CursorTrack> selfCheckTrack() {
    return std::make_shared<const CursorTrack>(StudioSelfTest::syntheticTrack());
}

// The self-check's landscape project: the defaults with the automatic zoom of the clicks.
StudioSettings selfCheckProject(const CursorTrack& track) {
    StudioSettings s;
    s.setSegments(SmartZoom::segments(track.clicks, 4, 2));
    return s;
}

// Renderers of these tests share their canvas-size images and paths: equal inputs give equal
// parts, and making them is the slow part.
StudioRendererCache& sharedParts() {
    static StudioRendererCache cache;
    return cache;
}

StudioRenderer selfCheckRenderer(const StudioSettings& s, bool hasCamera = false) {
    static const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    return StudioRenderer(s, {960, 540}, 4, 30, track, hasCamera, std::nullopt, &sharedParts(),
                          testPictures());
}

// A 1920 × 1080 recording of `duration` seconds, without a pointer track unless given.
StudioRenderer renderer(const std::function<void(StudioSettings&)>& change,
                        QSizeF source = {1920, 1080}, double duration = 20,
                        std::shared_ptr<const CursorTrack> track = nullptr, bool hasCamera = false,
                        std::optional<VoiceActivity> voice = {}) {
    StudioSettings s;
    if (change)
        change(s);
    return StudioRenderer(s, source, duration, 30, std::move(track), hasCamera, std::move(voice),
                          &sharedParts(), testPictures());
}

ZoomSegment zoom(double start, double end, double scale, QPointF focus = {0.5, 0.5},
                 bool loupe = false) {
    ZoomSegment z;
    z.start = start;
    z.end = end;
    z.scale = scale;
    z.follow = false;
    z.focusX = focus.x();
    z.focusY = focus.y();
    if (loupe)
        z.loupe = true;
    return z;
}

EffectSpan effect(EffectSpan::Kind kind, double start, double end, QRectF area = {0, 0, 1, 1}) {
    return StudioSpans::effect(start, end, kind, area);
}

CameraSpan cameraSpan(double start, double end, CameraLayout layout) {
    CameraSpan span;
    span.start = start;
    span.end = end;
    span.layout = layout;
    return span;
}

QImage filled(QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A black recording with a white square of `side` pixels centred on it.
QImage squareMarker(QSize size = {1920, 1080}, int side = 20) {
    QImage image = filled(size, Qt::black);
    QPainter(&image).fillRect(
        QRect(size.width() / 2 - side / 2, size.height() / 2 - side / 2, side, side), Qt::white);
    return image;
}

// The bounding box of the pixels brighter than `level`.
QRect brightBox(const QImage& image, int level = 128) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) > level)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The bounding box of the pixels where two pictures differ by more than `level`, within
// `window` (the whole picture when empty).
QRect changedBox(const QImage& a, const QImage& b, int level = 40, QRect window = {}) {
    if (window.isEmpty())
        window = a.rect();
    QRect box;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = window.left(); x <= window.right(); ++x)
            if (difference(p[x], q[x]) > level)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The bounding box of a sprite's pixels with at least `alpha`.
QRect spriteBox(const QImage& sprite, int alpha) {
    QRect box;
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            if (qAlpha(sprite.pixel(x, y)) >= alpha)
                box |= QRect(x, y, 1, 1);
    return box;
}

std::string described(const QRectF& r) {
    return QString::asprintf("(%.1f, %.1f, %.1f, %.1f)", r.x(), r.y(), r.width(), r.height())
        .toStdString();
}

} // namespace

TEST(StudioFrame, ZoomCameraEasesInHoldsAndEasesOut) {
    const StudioRenderer r = renderer([](StudioSettings& s) { s.setSegments({zoom(10, 14, 2)}); });
    // The ramp is min(4 / 3, 0.7) = 0.7 s.
    const struct {
        double t, scale;
    } cases[] = {{9.99, 1}, {10, 1},      {10.35, 1.5}, {10.7, 2}, {12, 2},
                 {13.3, 2}, {13.65, 1.5}, {14, 1},      {14.01, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(r.camera(c.t).scale, c.scale, 1e-9) << c.t;
    // At full zoom the viewport is half the canvas, centred on the focus in the video.
    EXPECT_EQ(described(r.camera(12).viewport), "(480.5, 270.0, 960.0, 540.0)");
    EXPECT_EQ(r.camera(3).viewport, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(renderer({}).camera(12).viewport, QRectF(0, 0, 1920, 1080));
}

TEST(StudioFrame, ZoomCameraChoosesAndBoundsItsViewport) {
    const struct {
        const char* what;
        QList<ZoomSegment> segments;
        QSizeF source;
        double scale;
        const char* viewport;
    } cases[] = {
        {"a tie keeps the earlier segment",
         {zoom(10, 14, 2), zoom(10, 14, 3)},
         {1920, 1080},
         2,
         "(480.5, 270.0, 960.0, 540.0)"},
        {"the stronger weight wins",
         {zoom(11.9, 14, 3), zoom(10, 14, 2)},
         {1920, 1080},
         2,
         "(480.5, 270.0, 960.0, 540.0)"},
        {"a focus at the top-left stops at the video's corner",
         {zoom(10, 14, 2, {0, 0})},
         {1920, 1080},
         2,
         "(100.0, 56.0, 960.0, 540.0)"},
        {"a focus beyond the bottom-right stops at its edges",
         {zoom(10, 14, 2, {1.5, 1.5})},
         {1920, 1080},
         2,
         "(861.0, 484.0, 960.0, 540.0)"},
        {"a video narrower than the viewport is centred",
         {zoom(10, 14, 2, {0, 0})},
         {400, 1080},
         2,
         "(480.5, 56.0, 960.0, 540.0)"},
        {"a segment without length never zooms",
         {zoom(12, 12, 2)},
         {1920, 1080},
         1,
         "(0.0, 0.0, 1920.0, 1080.0)"},
        {"a scale of 1 zooms nothing",
         {zoom(10, 14, 1)},
         {1920, 1080},
         1,
         "(0.0, 0.0, 1920.0, 1080.0)"},
        {"a scale below 1 zooms nothing",
         {zoom(10, 14, 0.5)},
         {1920, 1080},
         1,
         "(0.0, 0.0, 1920.0, 1080.0)"},
        {"a scale of 0 zooms nothing",
         {zoom(10, 14, 0)},
         {1920, 1080},
         1,
         "(0.0, 0.0, 1920.0, 1080.0)"},
    };
    for (const auto& c : cases) {
        const StudioRenderer r =
            renderer([&](StudioSettings& s) { s.setSegments(c.segments); }, c.source);
        const StudioRenderer::Camera camera = r.camera(12);
        EXPECT_NEAR(camera.scale, c.scale, 1e-9) << c.what;
        EXPECT_EQ(described(camera.viewport), c.viewport) << c.what;
    }
}

TEST(StudioFrame, SelfCheckZoomLines) {
    const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    const StudioRenderer r = selfCheckRenderer(selfCheckProject(*track));
    QStringList lines;
    for (const double t : {0.05, 1.0, 1.5, 2.85, 3.3})
        lines << QString::asprintf("t=%.2f zoom %.2f", t, r.camera(t).scale);
    EXPECT_EQ(lines.join('\n'), "t=0.05 zoom 1.00\nt=1.00 zoom 2.00\nt=1.50 zoom 2.00\n"
                                "t=2.85 zoom 2.00\nt=3.30 zoom 2.00");
}

TEST(StudioFrame, CursorFadesOverHideSpans) {
    const StudioRenderer r = renderer(
        [](StudioSettings& s) { s.setEffects({effect(EffectSpan::Kind::hideCursor, 5, 8)}); });
    const struct {
        double t, alpha;
    } cases[] = {{4.9, 1},  {5, 1},       {5.075, 0.5}, {5.15, 0}, {6.5, 0},
                 {7.85, 0}, {7.925, 0.5}, {8, 1},       {8.1, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(r.cursorAlpha(c.t), c.alpha, 1e-9) << c.t;
    // Hide-cursor spans are no area effects.
    EXPECT_TRUE(r.areaEffects().isEmpty());

    // The self-check's edited project: idle hiding on, a hide span from 3.0 to 3.5 s.
    const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    StudioSettings edited = selfCheckProject(*track);
    edited.setEffects({effect(EffectSpan::Kind::blur, 0.3, 1.5, {0.05, 0.08, 0.35, 0.3}),
                       effect(EffectSpan::Kind::highlight, 2.4, 3.9, {0.5, 0.35, 0.35, 0.35}),
                       effect(EffectSpan::Kind::hideCursor, 3.0, 3.5, {0.3, 0.35, 0.4, 0.3})});
    edited.setHideIdleCursor(true);
    edited.setZoomEnabled(false);
    const StudioRenderer re = selfCheckRenderer(edited);
    EXPECT_EQ(QString::asprintf("cursor alpha: t=1.0 %.2f, t=2.2 (resting) %.2f, t=3.2 (hidden) "
                                "%.2f",
                                re.cursorAlpha(1.0), re.cursorAlpha(2.2), re.cursorAlpha(3.2)),
              "cursor alpha: t=1.0 1.00, t=2.2 (resting) 1.00, t=3.2 (hidden) 0.00");
}

TEST(StudioFrame, CameraStatesOfTheSelfCheck) {
    const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    StudioSettings s = selfCheckProject(*track);
    s.setZoomEnabled(false);
    s.setCameraSpans(
        {cameraSpan(1.2, 2.2, CameraLayout::side), cameraSpan(2.8, 3.8, CameraLayout::camera)});
    const StudioRenderer r = selfCheckRenderer(s, true);
    const struct {
        double t;
        const char* line;
    } cases[] = {
        {0.5, "camera t=0.50: screen 1721x968 at 100,56 alpha 1.00; camera 281x281 at 1601,761 "
              "alpha 1.00"},
        {1.32, "camera t=1.32: screen 1656x932 at 95,74 alpha 1.00; camera 319x355 at 1561,685 "
               "alpha 1.00"},
        {1.7, "camera t=1.70: screen 1121x631 at 56,225 alpha 1.00; camera 631x968 at 1233,56 "
              "alpha 1.00"},
        {3.3, "camera t=3.30: screen 1514x852 at 203,114 alpha 0.00; camera 1808x968 at 56,56 "
              "alpha 1.00"},
    };
    for (const auto& c : cases) {
        const CameraFrameState st = r.cameraState(c.t);
        EXPECT_EQ(QString::asprintf("camera t=%.2f: screen %.0fx%.0f at %.0f,%.0f alpha %.2f; "
                                    "camera %.0fx%.0f at %.0f,%.0f alpha %.2f",
                                    c.t, st.screen.width(), st.screen.height(), st.screen.x(),
                                    st.screen.y(), st.screenAlpha, st.camera.width(),
                                    st.camera.height(), st.camera.x(), st.camera.y(),
                                    st.cameraAlpha),
                  c.line);
    }
    // Without a camera the recording keeps its place and no camera shows.
    const CameraFrameState none = selfCheckRenderer(s, false).cameraState(1.7);
    EXPECT_EQ(none.screen, r.videoRect());
    EXPECT_EQ(none.cameraAlpha, 0);
}

TEST(StudioFrame, SilenceFadesOnlyTheBubble) {
    const VoiceActivity silent(0.05, std::vector<bool>(200, false));
    const VoiceActivity speaking(0.05, std::vector<bool>(200, true));
    const struct {
        CameraLayout layout;
        const VoiceActivity* voice;
        double alpha;
    } cases[] = {{CameraLayout::overlay, &silent, 0},
                 {CameraLayout::overlay, &speaking, 1},
                 {CameraLayout::side, &silent, 1},
                 {CameraLayout::camera, &silent, 1}};
    for (const auto& c : cases) {
        const StudioRenderer r = renderer(
            [&](StudioSettings& s) {
                s.setHideCameraWhenSilent(true);
                s.setCameraLayout(c.layout);
            },
            {1920, 1080}, 10, nullptr, true, *c.voice);
        EXPECT_NEAR(r.cameraState(5).cameraAlpha, c.alpha, 1e-9) << int(c.layout);
    }
}

TEST(StudioFrame, OutputPointsMapBackToTheRecording) {
    const StudioRenderer plain = renderer({});
    const QPointF middle = plain.normalizedPoint(plain.videoRect().center(), 1);
    EXPECT_NEAR(middle.x(), 0.5, 1e-12);
    EXPECT_NEAR(middle.y(), 0.5, 1e-12);
    // Zoomed 2 × with the viewport at the video's top-left corner.
    const StudioRenderer zoomed = renderer([](StudioSettings& s) {
        s.setSegments({zoom(0, 4, 2, {0, 0})});
    });
    EXPECT_EQ(zoomed.normalizedPoint({0, 0}, 2), QPointF(0, 0));
    const QPointF centre = zoomed.normalizedPoint({960, 540}, 2);
    EXPECT_NEAR(centre.x(), 480.0 / 1721, 1e-12);
    EXPECT_NEAR(centre.y(), 270.0 / 968, 1e-12);
}

TEST(StudioFrame, ZoomedMarkerLandsCentredAtTwiceItsSize) {
    const QImage source = squareMarker();
    const auto project = [](bool zoomed) {
        return [=](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setSegments({zoom(0, 4, 2)});
            s.setZoomEnabled(zoomed);
        };
    };
    const QRect plain = brightBox(renderer(project(false)).render(source, {}, {}, 2));
    const QRect zoomed = brightBox(renderer(project(true)).render(source, {}, {}, 2));
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(zoomed.isEmpty());
    const QPointF centre = QRectF(zoomed).center();
    EXPECT_NEAR(centre.x(), 960, 1);
    EXPECT_NEAR(centre.y(), 540, 1);
    EXPECT_NEAR(zoomed.width(), 2 * plain.width(), 2);
    EXPECT_NEAR(zoomed.height(), 2 * plain.height(), 2);
}

TEST(StudioFrame, CursorTipSitsOnTheSmoothedPathAndPressesOnClicks) {
    const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    StudioSettings s = selfCheckProject(*track);
    s.setZoomEnabled(false);
    s.setClickEffect(false);
    const StudioRenderer r = selfCheckRenderer(s);
    s.setDrawCursor(false);
    const StudioRenderer bare = selfCheckRenderer(s);
    const QImage source = filled({960, 540}, QColor(128, 128, 128));
    ASSERT_TRUE(r.cursorSprite());
    // Pixels drawn at a third of full alpha or more: where the frame differs by about 40.
    const QRect sprite = spriteBox(*r.cursorSprite(), 80);

    // 1.3 s is clear of both clicks; 1.2 s is within 0.16 s after the click at 1.1 s.
    const struct { double t, size; } cases[] = {{1.3, 1}, {1.2, 0.82}, {0.62, 1}};
    for (const auto& c : cases) {
        const QRect drawn =
            changedBox(r.render(source, {}, {}, c.t), bare.render(source, {}, {}, c.t));
        const QPointF at = r.cursorPath().at(c.t);
        const QRectF video = r.videoRect();
        const QPointF tip(video.x() + at.x() * video.width(), video.y() + at.y() * video.height());
        const QPointF corner = tip + (QPointF(sprite.topLeft()) - r.cursorHotspot()) * c.size;
        EXPECT_NEAR(drawn.left(), corner.x(), 1.5) << c.t;
        EXPECT_NEAR(drawn.top(), corner.y(), 1.5) << c.t;
        EXPECT_NEAR(drawn.width(), sprite.width() * c.size, 2) << c.t;
        EXPECT_NEAR(drawn.height(), sprite.height() * c.size, 2) << c.t;
    }
}

TEST(StudioFrame, ClickRingsGrowAndFade) {
    auto track = std::make_shared<CursorTrack>();
    track->samples = {{0, 0.5, 0.5}, {10, 0.5, 0.5}};
    track->clicks = {{1, 0.5, 0.5}};
    const auto project = [](bool rings) {
        return [=](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setClickEffect(rings);
        };
    };
    const StudioRenderer r = renderer(project(true), {1920, 1080}, 10, track);
    const StudioRenderer bare = renderer(project(false), {1920, 1080}, 10, track);
    const QImage source = filled({1920, 1080}, Qt::black);
    // The ring at 0.35 of its sprite's size on the click, 0.8 of it a quarter second later,
    // gone half a second after it.
    const double side = spriteBox(r.ringSprite(), 1).width();
    const struct { double t, size; } cases[] = {{1, 0.35}, {1.25, 0.8}, {1.5, 0}, {0.9, 0}};
    for (const auto& c : cases) {
        const QRect ring = changedBox(r.render(source, {}, {}, c.t),
                                      bare.render(source, {}, {}, c.t), 8, {860, 440, 200, 200});
        if (c.size == 0) {
            EXPECT_TRUE(ring.isEmpty()) << c.t;
            continue;
        }
        EXPECT_NEAR(ring.width(), side * c.size, 3) << c.t;
        EXPECT_NEAR(QRectF(ring).center().x(), 960.5, 1) << c.t;
        EXPECT_NEAR(QRectF(ring).center().y(), 540, 1) << c.t;
    }
}

TEST(StudioFrame, LoupeMagnifiesInsideItsDisc) {
    // The marker in the middle; left of x 809 the recording is white, which the plain frame
    // shows at (780, 360) and a lens magnifying about the middle would not.
    QImage source = squareMarker();
    QPainter(&source).fillRect(0, 0, 809, 1080, Qt::white);
    const StudioRenderer r = renderer([](StudioSettings& s) {
        s.setDrawCursor(false);
        s.setSegments({zoom(0, 4, 2, {0.5, 0.5}, true)});
    });
    const StudioRenderer bare = renderer([](StudioSettings& s) { s.setDrawCursor(false); });
    EXPECT_EQ(r.camera(2).scale, 1); // a loupe is no zoom
    const QImage frame = r.render(source, {}, {}, 2);
    const QImage plain = bare.render(source, {}, {}, 2);
    // The marker, twice its size, in the middle of the lens.
    const QRect middle(860, 440, 200, 200);
    const QRect inner = brightBox(frame.copy(middle)).translated(middle.topLeft());
    const QRect unzoomed = brightBox(plain.copy(middle));
    EXPECT_NEAR(QRectF(inner).center().x(), 960.5, 1.5);
    EXPECT_NEAR(QRectF(inner).center().y(), 540, 1.5);
    EXPECT_NEAR(inner.width(), 2 * unzoomed.width(), 2);
    // The lens's radius is 0.17 of the shorter side (183.6); its white ring lies just
    // outside it, and the lens is a disc: its square's corners show the frame as it is.
    EXPECT_GT(qGray(frame.pixel(960 + 185, 540)), 200);
    EXPECT_LT(qGray(frame.pixel(960 + 150, 540)), 30);
    ASSERT_GT(qGray(plain.pixel(780, 360)), 200);
    EXPECT_LT(difference(frame.pixel(780, 360), plain.pixel(780, 360)), 40);
    // Outside its span there is no lens.
    EXPECT_EQ(r.render(source, {}, {}, 4.5), bare.render(source, {}, {}, 4.5));
}

TEST(StudioFrame, CameraBubbleIsMirroredAndRinged) {
    // Red on the camera's left half, blue on its right.
    QImage camera = filled({64, 48}, Qt::red);
    QPainter(&camera).fillRect(32, 0, 32, 48, Qt::blue);
    const QImage source = filled({1920, 1080}, Qt::black);
    const QPoint centre(1601 + 140, 761 + 140); // the overlay bubble (1601, 761, 281, 281)
    const auto project = [](bool mirror) {
        return [=](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setCameraMirror(mirror);
        };
    };
    const struct {
        bool mirror;
        QRgb left, right;
    } cases[] = {{true, qRgb(0, 0, 255), qRgb(255, 0, 0)},
                 {false, qRgb(255, 0, 0), qRgb(0, 0, 255)}};
    for (const auto& c : cases) {
        const StudioRenderer r = renderer(project(c.mirror), {1920, 1080}, 20, nullptr, true);
        const QImage frame = r.render(source, camera, {}, 1);
        EXPECT_EQ(frame.pixel(centre - QPoint(70, 0)), c.left) << c.mirror;
        EXPECT_EQ(frame.pixel(centre + QPoint(70, 0)), c.right) << c.mirror;
        // A white ring just outside the bubble, which is round: its square's corner shows
        // none of the camera.
        EXPECT_GT(qGray(frame.pixel(centre.x(), 761 - 1)), 200) << c.mirror;
        EXPECT_NE(frame.pixel(1601 + 8, 761 + 8), c.left) << c.mirror;
    }
    // Without a camera file no camera picture is drawn, whatever is passed.
    const StudioRenderer none = renderer(project(true));
    EXPECT_EQ(none.render(source, camera, {}, 1), none.render(source, {}, {}, 1));
}

TEST(StudioFrame, CutOutCameraShowsThePersonAlone) {
    QImage camera = filled({64, 48}, Qt::red);
    QImage mask(64, 48, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(0, 0, 32, 48, Qt::white); // the person on the camera's left half
    const QImage source = filled({1920, 1080}, Qt::black);
    const StudioRenderer r = renderer(
        [](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setCameraRemoveBackground(true);
        },
        {1920, 1080}, 20, nullptr, true);
    const QImage cut = r.render(source, camera, mask, 1);
    const QImage bare = r.render(source, {}, {}, 1);
    const QPoint centre(1601 + 140, 761 + 140);
    // Mirrored, the person stands on the right; nothing else of the camera shows, and there
    // is no ring.
    EXPECT_EQ(cut.pixel(centre + QPoint(70, 0)), qRgb(255, 0, 0));
    EXPECT_EQ(cut.pixel(centre - QPoint(70, 0)), bare.pixel(centre - QPoint(70, 0)));
    EXPECT_EQ(cut.pixel(centre.x(), 761 - 1), bare.pixel(centre.x(), 761 - 1));
    // Without a mask for the frame, the whole bubble shows.
    EXPECT_EQ(r.render(source, camera, {}, 1).pixel(centre - QPoint(70, 0)), qRgb(255, 0, 0));
}

TEST(StudioFrame, CameraLayoutsMoveAndFadeTheRecording) {
    const QImage source = filled({1920, 1080}, Qt::white);
    const StudioRenderer r = renderer(
        [](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setCameraSpans(
                {cameraSpan(2, 6, CameraLayout::side), cameraSpan(10, 14, CameraLayout::camera)});
        },
        {1920, 1080}, 20, nullptr, true);
    const QImage& background = r.background();
    // Side by side: the recording shrinks into the left part; where it was on the right
    // the background shows (no camera frame is passed).
    const CameraFrameState side = r.cameraState(4);
    const QImage sideFrame = r.render(source, {}, {}, 4);
    EXPECT_EQ(sideFrame.pixel(side.screen.center().toPoint()), qRgb(255, 255, 255));
    EXPECT_EQ(sideFrame.pixel(1700, 540), background.pixel(1700, 540));
    // Camera only: the recording is invisible.
    const QImage cameraFrame = r.render(source, {}, {}, 12);
    EXPECT_EQ(cameraFrame.pixel(960, 540), background.pixel(960, 540));
}

TEST(StudioFrame, CaptionsFadeAndKeepTheirMargin) {
    const QImage source = filled({1920, 1080}, QColor(128, 128, 128));
    const auto project = [](bool burn, CaptionPosition position) {
        return [=](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setCaptions({{QUuid::createUuid(), 2, 4, "Hello there"}});
            s.setBurnCaptions(burn);
            s.setCaptionPosition(position);
        };
    };
    for (const CaptionPosition position : {CaptionPosition::top, CaptionPosition::bottom}) {
        const StudioRenderer r = renderer(project(true, position));
        const QImage bare = renderer(project(false, position)).render(source, {}, {}, 3);
        const QImage full = r.render(source, {}, {}, 3);
        const QRect box = changedBox(full, bare, 8);
        ASSERT_FALSE(box.isEmpty());
        const std::optional<QImage>& sprite = r.captionSprites()[0];
        ASSERT_TRUE(sprite);
        // round(0.075 × 1080) = 81 pixels from the edge, centred.
        if (position == CaptionPosition::top)
            EXPECT_NEAR(box.top(), 81, 1);
        else
            EXPECT_NEAR(box.bottom() + 1, 1080 - 81, 1);
        EXPECT_NEAR(QRectF(box).center().x(), 960, 1.5);
        // Half faded in 0.06 s after its start.
        const QPoint inside = box.center();
        const QImage half = r.render(source, {}, {}, 2.06);
        const int fullStep = difference(full.pixel(inside), bare.pixel(inside));
        EXPECT_NEAR(difference(half.pixel(inside), bare.pixel(inside)), fullStep / 2.0, 4);
    }
}

TEST(StudioFrame, MotionBlurOnlyWhileTheCameraMoves) {
    // A fine checkerboard shows any blur.
    QImage source(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            source.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xffffffff : 0xff000000);
    const auto project = [](double blur) {
        return [=](StudioSettings& s) {
            s.setDrawCursor(false);
            s.setSegments({zoom(1, 5, 2, {0.3, 0.3})});
            s.setMotionBlur(blur);
        };
    };
    const StudioRenderer blurred = renderer(project(1));
    const StudioRenderer sharp = renderer(project(0));
    // Zooming in at 1.35 s: blurred; holding at 3 s: the same picture.
    EXPECT_NE(blurred.render(source, {}, {}, 1.35), sharp.render(source, {}, {}, 1.35));
    EXPECT_EQ(blurred.render(source, {}, {}, 3), sharp.render(source, {}, {}, 3));
}

TEST(StudioFrame, FramesRenderOnSeveralThreadsAtOnce) {
    const std::shared_ptr<const CursorTrack> track = selfCheckTrack();
    StudioSettings s = selfCheckProject(*track);
    s.setResolution(540);
    s.setEffects({effect(EffectSpan::Kind::blur, 0, 4, {0.1, 0.1, 0.3, 0.3}),
                  effect(EffectSpan::Kind::highlight, 0, 4, {0.5, 0.5, 0.3, 0.3})});
    s.setCaptions({{QUuid::createUuid(), 0, 4, "Every frame"}});
    s.setCameraSpans({cameraSpan(2, 3, CameraLayout::side)});
    const StudioRenderer r = selfCheckRenderer(s, true);
    const QImage source = squareMarker({960, 540});
    const QImage camera = filled({64, 48}, Qt::green);
    // Zooming in with motion blur, zoomed, moving to the side-by-side layout, zoomed out.
    const QList<double> times = {0.6, 1.35, 2.2, 2.5, 3.4, 3.9};
    QList<QImage> serial;
    for (const double t : times)
        serial << r.render(source, camera, {}, t);
    const QList<QImage> parallel = QtConcurrent::blockingMapped<QList<QImage>>(
        times, [&](double t) { return r.render(source, camera, {}, t); });
    for (qsizetype i = 0; i < times.size(); ++i)
        EXPECT_EQ(parallel[i], serial[i]) << times[i];
}
