// Renderer set-up: the frame geometry, the sprites, the caption pictures and the limits on
// what the inputs may make it allocate.
#include "studio/render/StudioRenderer.h"
#include "studio/render/CaptionSprite.h"
#include "studio/render/StudioRendererCache.h"
#include "support/TestDocumentServices.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <climits>

namespace {

// A 1920 × 1080 recording with the project defaults (landscape 1080, padding 56).
StudioRenderer renderer(const std::function<void(StudioSettings&)>& change = {},
                        QSizeF source = {1920, 1080}, double duration = 4, double fps = 30,
                        StudioRendererCache* cache = nullptr) {
    // Drawing the cursor is switched on before the caller's change runs, so a test can still turn
    // it off, as the sprite test does with setDrawCursor(false).
    StudioSettings s;
    s.setDrawCursor(true);
    if (change)
        change(s);
    // Renderers of these tests share their canvas-size images unless a test brings its own
    // cache: equal inputs give equal images, and making them is the slow part.
    static StudioRendererCache shared;
    // The null argument means no cursor track. A test that compares buffers between renderers
    // brings its own cache, so it depends on nothing that other tests left in the shared one.
    return StudioRenderer(s, source, duration, fps, nullptr, false, std::nullopt,
                          cache ? cache : &shared, testPictures());
}

// Rectangles are compared as text rounded to one decimal, so rounding noise is ignored and a
// failure prints all four numbers at once.
QString described(const QRectF& r) {
    return QString::asprintf("(%.1f, %.1f, %.1f, %.1f)", r.x(), r.y(), r.width(), r.height());
}

// A cue lasts exactly one second and gets a fresh id, so two cues with the same start and text
// still differ.
CaptionCue cue(double start, const QString& text) {
    return {QUuid::createUuid(), start, start + 1, text};
}

} // namespace

// With a padding of 56 the video may be 1080 - 2 × 56 = 968 high. Its 16:9 shape then makes it 968
// × 16 / 9 = 1720.9 wide, which becomes 1721, and centring it leaves about 100 on the left.
TEST(StudioRenderer, PlacesTheVideoOnTheCanvas) {
    const StudioRenderer plain = renderer();
    // The canvas size holds integers, and asprintf reads a double for %.1f, so the casts are
    // required.
    EXPECT_EQ(QString::asprintf("canvas (%.1f, %.1f), video rect ", double(plain.canvas().width()),
                                double(plain.canvas().height())) +
                  described(plain.videoRect()),
              "canvas (1920.0, 1080.0), video rect (100.0, 56.0, 1721.0, 968.0)");
    // On a canvas 1080 high one unit is one pixel, so the default corner radius of 14 comes out
    // unscaled.
    EXPECT_EQ(plain.unit(), 1);
    EXPECT_EQ(plain.cornerRadius(), 14);
    EXPECT_TRUE(plain.bezel().isNull());
    EXPECT_FALSE(plain.shadow().isNull());

    // The bezel needs room too: 56 of padding plus 34 of bezel put the video at y = 90. That
    // leaves 1080 - 180 = 900 of height and 1600 of width.
    const StudioRenderer device = renderer([](StudioSettings& s) { s.setDeviceFrame(true); });
    EXPECT_EQ(device.bezelThickness(), 34);
    EXPECT_EQ(described(device.videoRect()), "(160.0, 90.0, 1600.0, 900.0)");
    EXPECT_EQ(device.cornerRadius(), 108);
    EXPECT_FALSE(device.bezel().isNull());

    // An upright source gets a thinner surround: the video starts at 72, only 16 past the padding.
    // Its height is 1080 - 144 = 936 and its width 936 × 444 / 960 = 432.9, rounded to 433.
    const StudioRenderer phone =
        renderer([](StudioSettings& s) { s.setDeviceFrame(true); }, {444, 960}, 1, 30);
    EXPECT_EQ("device frame: video " + described(phone.videoRect()),
              "device frame: video (744.0, 72.0, 433.0, 936.0)");
}

TEST(StudioRenderer, FlipsCanvasRectanglesToImageCoordinates) {
    // A canvas rectangle whose bottom edge is at y = 60 starts at image y = 100 - 60.
    const QRectF canvas(10, 20, 30, 40);
    // The new y is 100 - 20 - 40 = 40, while x and the size stay. Flipping again gives 100 - 40 -
    // 40 = 20, so the same function converts in both directions.
    EXPECT_EQ(StudioRenderer::flipped(canvas, 100), QRectF(10, 40, 30, 40));
    EXPECT_EQ(StudioRenderer::flipped(StudioRenderer::flipped(canvas, 100), 100), canvas);
}

TEST(StudioRenderer, LaysOutTheCameraForEachLayout) {
    const StudioRenderer r = renderer([](StudioSettings& s) {
        s.setCameraSize(0.26);
        s.setCameraCorner(CameraCorner::bottomRight);
        s.setCameraShape(StudioCameraShape::circle);
    });
    // The bubble's side is 0.26 × 1080 = 280.8, rounded to 281, and a circle's radius is half of
    // that. The right and bottom gaps are both 38: 1920 - 1601 - 281 and 1080 - 761 - 281.
    const CameraFrameState overlay = r.layoutState(CameraLayout::overlay);
    EXPECT_EQ(described(overlay.camera), "(1601.0, 761.0, 281.0, 281.0)");
    EXPECT_DOUBLE_EQ(overlay.cameraRadius, 140.5);
    EXPECT_EQ(overlay.bubbleWeight, 1);
    // When only the screen shows, the camera keeps a rectangle: the overlay bubble shrunk to 40 %
    // (281 × 0.4 = 112.4) around the same centre, 1741.5 by 901.5. Alpha 0 hides it, so a change
    // of layout has a place to grow from or shrink to.
    const CameraFrameState screen = r.layoutState(CameraLayout::screen);
    EXPECT_EQ(described(screen.camera), "(1685.3, 845.3, 112.4, 112.4)");
    EXPECT_NEAR(screen.cameraRadius, 56.2, 1e-9);
    EXPECT_EQ(screen.cameraAlpha, 0);
    // The side camera ends at the padding: 1233 + 631 = 1864 = 1920 - 56.
    const CameraFrameState side = r.layoutState(CameraLayout::side);
    EXPECT_EQ(side.camera.width(), 631);
    EXPECT_EQ(side.camera.x(), 1233);
    // The full camera fills the canvas less 56 on each side, so 1920 - 112 = 1808 by 1080 - 112 =
    // 968.
    const CameraFrameState camera = r.layoutState(CameraLayout::camera);
    EXPECT_EQ(camera.screenAlpha, 0);
    EXPECT_EQ(described(camera.camera), "(56.0, 56.0, 1808.0, 968.0)");

    const StudioRenderer tall =
        renderer([](StudioSettings& s) { s.setFormat(StudioFormat::vertical); }, {1080, 1920});
    // The figures below hold for this canvas only, so a wrong size stops the test here.
    ASSERT_EQ(tall.canvas(), QSize(1080, 1920));
    // On an upright canvas the camera goes below the screen instead of beside it, so height and y
    // matter here. It ends at the bottom padding: 1163 + 701 = 1864 = 1920 - 56.
    EXPECT_EQ(tall.layoutState(CameraLayout::side).camera.height(), 701);
    EXPECT_EQ(tall.layoutState(CameraLayout::side).camera.y(), 1163);
}

TEST(StudioRenderer, MakesCursorAndRingSprites) {
    const StudioRenderer::Cursor arrow = StudioRenderer::makeCursor(StudioCursorStyle::arrow, 1.6);
    // The sprite is optional, and the lines below dereference it, so a missing one must end the
    // test.
    ASSERT_TRUE(arrow.sprite);
    EXPECT_EQ(arrow.sprite->size(), QSize(38, 52));
    // The hotspot is the point of the picture that lies on the pointer position. For the arrow it
    // is near the top left and not a whole pixel, hence the tolerance.
    EXPECT_NEAR(arrow.hotspot.x(), 7.36, 1e-9);
    EXPECT_NEAR(arrow.hotspot.y(), 7.36, 1e-9);
    // Black inside the tip, a white rim around it, transparent far from it.
    EXPECT_EQ(qGray(arrow.sprite->pixel(11, 20)), 0);
    EXPECT_EQ(qAlpha(arrow.sprite->pixel(11, 20)), 255);
    EXPECT_EQ(qAlpha(arrow.sprite->pixel(36, 2)), 0);

    // A dot points with its middle, so its hotspot is half of 26 in both directions.
    const StudioRenderer::Cursor dot = StudioRenderer::makeCursor(StudioCursorStyle::dot, 1);
    ASSERT_TRUE(dot.sprite);
    EXPECT_EQ(dot.sprite->size(), QSize(26, 26));
    EXPECT_EQ(dot.hotspot, QPointF(13, 13));
    // A hidden cursor has no picture at all, not an empty one, so callers must check the sprite
    // before they use it.
    EXPECT_FALSE(StudioRenderer::makeCursor(StudioCursorStyle::hidden, 1).sprite);

    const StudioRenderer r = renderer();
    EXPECT_EQ(r.ringSprite().size(), QSize(64, 64));
    EXPECT_EQ(StudioRenderer::makeRing(3).size(), QSize(16, 16));
    EXPECT_TRUE(r.cursorSprite());
    // Two settings lead to no cursor sprite: drawing switched off, or the hidden style while
    // drawing stays on.
    EXPECT_FALSE(renderer([](StudioSettings& s) { s.setDrawCursor(false); }).cursorSprite());
    EXPECT_FALSE(renderer([](StudioSettings& s) {
                     s.setCursorStyle(StudioCursorStyle::hidden);
                 }).cursorSprite());
}

TEST(StudioRenderer, SplitsSpansAndSortsCaptions) {
    // The only difference between the two spans is the loupe flag, and that flag alone decides
    // which list a span goes to.
    ZoomSegment zoom, loupe;
    loupe.loupe = true;
    const StudioRenderer zooms = renderer([&](StudioSettings& s) { s.setSegments({zoom, loupe}); });
    EXPECT_EQ(zooms.segments().size(), 1);
    EXPECT_EQ(zooms.loupes().size(), 1);
    const StudioRenderer off = renderer([&](StudioSettings& s) {
        s.setSegments({zoom, loupe});
        // Switching zoom off empties the loupe list as well, although the spans are still in the
        // settings.
        s.setZoomEnabled(false);
    });
    EXPECT_TRUE(off.segments().isEmpty());
    EXPECT_TRUE(off.loupes().isEmpty());

    // The cues are deliberately out of order, with starts 3, 1 and 2, so the order checked below
    // can only come from sorting by start time.
    const QList<CaptionCue> cues = {cue(3, "third"), cue(1, "first"), cue(2, "second")};
    const StudioRenderer burnt = renderer([&](StudioSettings& s) {
        s.setCaptions(cues);
        s.setBurnCaptions(true);
    });
    // The indexing below needs three cues, so any other count ends the test.
    ASSERT_EQ(burnt.captionCues().size(), 3);
    EXPECT_EQ(burnt.captionCues()[0].text, "first");
    EXPECT_EQ(burnt.captionCues()[2].text, "third");
    EXPECT_EQ(burnt.captionSprites().size(), 3);
    EXPECT_TRUE(burnt.captionSprites()[0]);
    EXPECT_TRUE(renderer([&](StudioSettings& s) {
                    s.setCaptions(cues);
                    s.setBurnCaptions(false);
                })
                    .captionCues()
                    .isEmpty());

    // Without a track both paths rest in the middle and there are no clicks.
    EXPECT_EQ(burnt.cursorPath().at(1), QPointF(0.5, 0.5));
    EXPECT_EQ(burnt.focusPath().at(1), QPointF(0.5, 0.5));
    EXPECT_TRUE(burnt.clicks().isEmpty());
}

TEST(StudioRenderer, TrustsNoneOfItsInputs) {
    // fps below 2 is 1; a duration that is not a number is 0.
    EXPECT_EQ(renderer({}, {1920, 1080}, 4, 0).fps(), 1);
    EXPECT_EQ(renderer({}, {1920, 1080}, 4, 1).fps(), 1);
    // A NaN compares false with every number, so a plain test for fps < 2 would let it through. It
    // must still end up as 1.
    EXPECT_EQ(renderer({}, {1920, 1080}, 4, NAN).fps(), 1);
    EXPECT_EQ(renderer({}, {1920, 1080}, 4, 30).fps(), 30);
    // Infinity counts as unusable too. With a duration of 0 the path holds just 2 samples, so its
    // size cannot run away with the input.
    const StudioRenderer endless = renderer({}, {1920, 1080}, INFINITY, INFINITY);
    EXPECT_EQ(endless.duration(), 0);
    EXPECT_EQ(endless.cursorPath().xs().size(), 2u);

    // A tall original canvas is capped at 8640 px, keeping its shape.
    EXPECT_EQ(StudioRenderer::canvasFor(StudioFormat::original, {100, 4000}, 4320),
              QSize(216, 8640));
    // The same cap must hold for a whole renderer, because its background is allocated at canvas
    // size. Uncapped, a width of 4320 would mean a height of 172800; at 8640 high the width is
    // 8640 × 100 / 4000 = 216.
    const StudioRenderer tall = renderer(
        [](StudioSettings& s) {
            s.setFormat(StudioFormat::original);
            s.setResolution(4320);
        },
        {100, 4000});
    EXPECT_EQ(tall.canvas(), QSize(216, 8640));
    EXPECT_EQ(tall.background().size(), QSize(216, 8640));
    // A source without a size still gives a small canvas of 2 × 2, so there is something to
    // allocate. StudioFormats::canvasSize answers 0 × 0 for the same source.
    EXPECT_EQ(StudioRenderer::canvasFor(StudioFormat::original, {0, 0}, 1080), QSize(2, 2));
}

TEST(StudioRenderer, BackgroundMaskAndShadow) {
    const StudioRenderer r = renderer([](StudioSettings& s) {
        // The background is changed as a whole: take a copy, edit it and set it again.
        BackgroundStyle style = s.background();
        style.fill = BackgroundStyle::Fill::transparent();
        style.shadow = 0;
        s.setBackground(style);
    });
    // A transparent fill still gives opaque black pixels in the background image.
    EXPECT_EQ(r.background().pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_TRUE(r.shadow().isNull());
    // The mask is opaque white inside the video's rounded frame, clear outside and at the
    // very corner.
    EXPECT_EQ(r.mask().pixel(960, 540), qRgba(255, 255, 255, 255));
    // The video starts at x = 100, so x = 50 lies in the padding. The pixel at (100, 56) is the
    // corner of its rectangle, which the radius of 14 cuts away.
    EXPECT_EQ(qAlpha(r.mask().pixel(50, 540)), 0);
    EXPECT_EQ(qAlpha(r.mask().pixel(100, 56)), 0);

    // The shadow lies below the frame: darker under its bottom edge than over its top edge.
    const StudioRenderer shadowed = renderer();
    // The video ends at y = 56 + 968 = 1024, so row 1030 is just below it, and row 40 is in the
    // padding above its top edge.
    EXPECT_GT(qAlpha(shadowed.shadow().pixel(960, 1030)), qAlpha(shadowed.shadow().pixel(960, 40)));
    EXPECT_GT(qAlpha(shadowed.shadow().pixel(960, 1030)), 20);
}

TEST(StudioRenderer, ReusesCachedPartsForAnUnrelatedChange) {
    StudioRendererCache cache;
    const StudioRenderer first = renderer({}, {1920, 1080}, 4, 30, &cache);
    const StudioRenderer second =
        renderer([](StudioSettings& s) { s.setCursorSize(2.2); }, {1920, 1080}, 4, 30, &cache);
    // QImage copies share their pixels, and constBits does not detach them, so equal pointers mean
    // one image was reused. Equal pixels alone would not show that.
    EXPECT_EQ(first.background().constBits(), second.background().constBits());
    EXPECT_EQ(first.mask().constBits(), second.mask().constBits());
    // The path is compared by address, so this also needs cursorPath to return a reference to the
    // shared path.
    EXPECT_EQ(&first.cursorPath(), &second.cursorPath());
    const StudioRenderer padded = renderer(
        [](StudioSettings& s) {
            BackgroundStyle style = s.background();
            style.padding = 80;
            s.setBackground(style);
        },
        {1920, 1080}, 4, 30, &cache);
    // Padding moves the video and therefore needs a new mask, but the background does not depend
    // on it. The first renderer is still alive, so its buffer cannot have been freed and handed
    // out again.
    EXPECT_NE(first.mask().constBits(), padded.mask().constBits());
    EXPECT_EQ(first.background().constBits(), padded.background().constBits());
}

TEST(StudioRenderer, IsSetUpOffTheGuiThread) {
    StudioSettings settings;
    auto cache = std::make_shared<StudioRendererCache>();
    // The cache is passed as a shared pointer here, unlike the plain pointer of the direct
    // constructor, because the work may run while the caller goes on.
    QFuture<std::shared_ptr<const StudioRenderer>> made = StudioRenderer::make(
        settings, {1280, 720}, 2, 30, nullptr, false, std::nullopt, cache, testPictures());
    // Waiting does not run this thread's event loop, so set-up that needed events delivered here
    // would never finish.
    made.waitForFinished();
    ASSERT_TRUE(made.result());
    EXPECT_EQ(made.result()->canvas(), QSize(1920, 1080));
}

TEST(CaptionSprite, SizesFollowTheStyle) {
    // A fixed measurement replaces the real font metrics, so the sizes below do not depend on the
    // fonts installed.
    const auto measured = [](const QString&, const QFont&, double) { return QSizeF(300.4, 53.2); };
    const struct {
        CaptionStyle style;
        QSize size;
    } cases[] = {{CaptionStyle::box, {349, 82}},
                 {CaptionStyle::outline, {323, 76}},
                 {CaptionStyle::minimal, {323, 76}}};
    for (const auto& c : cases) {
        // For the box, the text is rounded up to 301 × 54 and then gets 2 × 24.2 and 2 × 14.08 of
        // padding. That is 349.4 × 82.16, so the picture is 349 × 82. The other two styles add 22
        // each way: 323 × 76.
        const std::optional<QImage> image =
            Captions::sprite("Hello", c.style, CaptionSize::medium, 1000, 1, measured);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size) << toString(c.style).toStdString();
    }
    const Captions::SpriteGeometry box =
        Captions::spriteGeometry({300.4, 53.2}, CaptionStyle::box, CaptionSize::medium, 1000, 1);
    EXPECT_NEAR(box.radius, 15.4, 1e-9);
    EXPECT_NEAR(box.padX, 24.2, 1e-9);
    EXPECT_NEAR(box.padY, 14.08, 1e-9);
    // A low box takes half its height as radius; a narrow maxWidth still lays out 80 wide.
    EXPECT_DOUBLE_EQ(
        Captions::spriteGeometry({100, 2}, CaptionStyle::box, CaptionSize::medium, 1000, 1).radius,
        15);
    EXPECT_EQ(
        Captions::spriteGeometry({}, CaptionStyle::box, CaptionSize::small, 10, 1).layoutWidth, 80);
    // A text that measures nothing still has its padding; a unit of 0 has nothing at all.
    const auto nothing = [](const QString&, const QFont&, double) { return QSizeF(0, 0); };
    // Only the padding is left: 2 × 24.2 = 48.4 and 2 × 14.08 = 28.16, which give 48 × 28.
    EXPECT_EQ(
        Captions::sprite("", CaptionStyle::box, CaptionSize::medium, 1000, 1, nothing)->size(),
        QSize(48, 28));
    EXPECT_FALSE(Captions::sprite("a", CaptionStyle::box, CaptionSize::medium, 1000, 0, nothing));
}

TEST(CaptionSprite, OutlineLettersAreWhiteWithADarkRim) {
    // No measuring function is passed, so real fonts are used. The checks below therefore ask for
    // minimum counts and not for exact sizes.
    const std::optional<QImage> image =
        Captions::sprite("HI", CaptionStyle::outline, CaptionSize::large, 1000, 1);
    ASSERT_TRUE(image);
    // Along the middle row: white inside the letters, dark at their edges.
    const int y = image->height() / 2;
    int white = 0, dark = 0;
    for (int x = 0; x < image->width(); ++x) {
        const QRgb p = image->pixel(x, y);
        if (qAlpha(p) == 255 && qGray(p) > 245)
            ++white;
        // A clear pixel can have a grey value of 0 as well, so the alpha test is what keeps the
        // empty surroundings out of the dark count.
        if (qAlpha(p) > 200 && qGray(p) < 30)
            ++dark;
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(dark, 4);
}

TEST(CaptionSprite, LongTextWrapsAndEachLineIsCentred) {
    const QString text = "one two three four five six seven eight nine ten eleven twelve";
    const std::optional<QImage> image =
        Captions::sprite(text, CaptionStyle::box, CaptionSize::medium, 500, 1);
    ASSERT_TRUE(image);
    EXPECT_LE(image->width(), 500);
    EXPECT_GT(image->height(), 2 * 44); // more than one line
    // Each line of white letters (a band of rows with text) sits in the middle: as far from
    // the left edge as from the right.
    struct Band {
        // These start values lose against any real column, so the first row of a band always
        // replaces them.
        int left = INT_MAX, right = -1;
    };
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = 0; y < image->height(); ++y) {
        // Per row only the outermost bright pixels count; -1 means that none has been found yet.
        int left = -1, right = -1;
        for (int x = 0; x < image->width(); ++x)
            if (qGray(image->pixel(x, y)) > 200) {
                if (left < 0)
                    left = x;
                right = x;
            }
        // A row without bright pixels is a gap between lines. It closes the band, so the next row
        // with text opens a new one.
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({});
        inBand = true;
        // A band grows to the widest extent of its rows, because a single row of letters seldom
        // touches both ends of the line.
        bands.back().left = std::min(bands.back().left, left);
        bands.back().right = std::max(bands.back().right, right);
    }
    ASSERT_GE(bands.size(), 2u);
    for (const Band& band : bands)
        EXPECT_NEAR(band.left, image->width() - 1 - band.right, 4);
    // Equal widths would make left-aligned lines look centred too, so the first two lines must
    // start at different columns.
    EXPECT_NE(bands[0].left, bands[1].left); // lines of different widths
}
