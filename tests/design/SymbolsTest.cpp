/*
 * Checks that symbol names lead to real glyphs and that a name without one still draws something.
 * A name is first looked up in the table for its code point, and the font is then asked whether it
 * has that character, since an entry alone proves no glyph. Drawing is judged from rendered
 * pixmaps, by counting visible pixels or comparing whole images.
 */
#include "design/Symbols.h"

#include "core/AppAction.h"

#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// Names the windows, menus and messages of the application use.
const char* const kUsedNames[] = {
    "tray",
    "checkmark.circle.fill",
    "exclamationmark.triangle.fill",
    "qrcode",
    "text.viewfinder",
    "film",
    "waveform",
    "eye.slash",
    "eye.slash.fill",
    "hourglass",
    "checkmark.shield",
    "lock.fill",
    "lock.shield",
    "photo",
    "photo.artframe",
    "folder",
    "checkerboard.rectangle",
    "magnifyingglass",
    "play.fill",
    "wand.and.stars",
    "star",
    "star.fill",
    "sparkle",
    "sparkles",
    "xmark",
    "pin",
    "pin.fill",
    "pencil.tip",
    "scissors",
    "cursorarrow",
    "crop",
    "arrow.up.right",
    "line.diagonal",
    "rectangle",
    "rectangle.fill",
    "circle",
    "scribble",
    "highlighter",
    "textformat",
    "1.circle",
    "drop.halffull",
    "square.grid.3x3.fill",
    "flashlight.on.fill",
    "arrow.right",
    "arrow.left.and.right",
    "arrow.turn.up.right",
    "square.grid.2x2.fill",
    "photo.fill",
    "video.fill",
    "photo.stack.fill",
    "arrow.up.and.down.text.horizontal",
    "mic.fill",
    "mic.slash",
    "camera.fill",
    "iphone.gen3",
    "music.note",
    "captions.bubble",
    "cursorarrow.click",
    "keyboard.fill",
    "stop.circle.fill",
    "pause.fill",
    "gearshape.fill",
    "terminal",
};

// Counts pixels with alpha above 64, about a quarter of full, so faint smoothed edges do not pass
// for a drawn symbol. The colour plays no part.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64;
    return n;
}

} // namespace

TEST(Symbols, EveryUsedNameHasAGlyphOfTheFont) {
    // Has to come first: without the symbol font Qt would substitute another one, and the glyph
    // checks below would test that instead.
    ASSERT_TRUE(Symbols::fontAvailable());
    // A raw font is one physical font with no fallback to others, so a missing glyph cannot be
    // hidden by another font. The size of 14 has no effect on which characters it has.
    const QRawFont raw = QRawFont::fromFont(Symbols::font(14));
    ASSERT_TRUE(raw.isValid());
    QStringList used;
    for (const char* n : kUsedNames)
        used << n;
    // The symbols of actions are taken from the actions themselves, so one added to allCases() is
    // covered without touching the list above.
    for (AppAction a : AppActions::allCases())
        used << AppActions::symbol(a);
    for (const QString& name : used) {
        // This loop proves that each name has an entry; whether the font can draw it is settled by
        // the loop over the whole table.
        const auto glyph = Symbols::codepoint(name);
        ASSERT_TRUE(glyph.has_value()) << name.toStdString();
    }
    // The whole table, not only the names above, must point at glyphs the font has.
    for (const QString& name : Symbols::names())
        EXPECT_TRUE(raw.supportsCharacter(*Symbols::codepoint(name))) << name.toStdString();
}

TEST(Symbols, UnknownNamesDrawAFallbackNeverNothing) {
    EXPECT_FALSE(Symbols::codepoint("no.such.symbol").has_value());
    const QImage known = Symbols::pixmap("tray", 20, Qt::white).toImage();
    const QImage unknown = Symbols::pixmap("no.such.symbol", 20, Qt::white).toImage();
    const QImage empty = Symbols::pixmap("", 20, Qt::white).toImage();
    EXPECT_GT(inkPixels(known), 20);
    EXPECT_GT(inkPixels(unknown), 20);
    // An unknown name and an empty one share the same fallback image. The comparison with a known
    // symbol then rules out that everything draws alike.
    EXPECT_EQ(unknown, empty);
    EXPECT_NE(known, unknown);
}

TEST(Symbols, PixmapsFollowSizeScaleAndColour) {
    const QPixmap pm = Symbols::pixmap("checkmark.circle.fill", 16, QColor(255, 0, 0), 2.0);
    // width() counts device pixels, so the pixmap takes up 40 / 2 = 20 points when painted.
    EXPECT_EQ(pm.devicePixelRatio(), 2.0);
    EXPECT_EQ(pm.width(), 40); // 16 × 1.25 points at scale 2
    const QImage image = pm.toImage();
    // One fully opaque red pixel is enough. Edge pixels are partly transparent from smoothing, so
    // asking for an exact colour throughout would fail.
    bool sawRed = false;
    for (int y = 0; y < image.height() && !sawRed; ++y)
        for (int x = 0; x < image.width() && !sawRed; ++x) {
            const QColor c = image.pixelColor(x, y);
            sawRed = c.alpha() == 255 && c.red() == 255 && c.green() == 0;
        }
    EXPECT_TRUE(sawRed);
    EXPECT_FALSE(Symbols::icon("tray", Qt::white).isNull());
}
