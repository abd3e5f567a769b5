// The recording overlays: key captions as typed, click rings and their sizes, the caption
// strip, and the area border outside the area.
#include "core/Defaults.h"
#include "core/settings/RecordingPrefs.h"
#include "design/PassThroughPanel.h"
#include "design/RegionBorder.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "platform/hotkeys/Shortcut.h"
#include "recording/core/RecPrefs.h"
#include "recording/session/ClickOverlay.h"
#include "recording/session/KeystrokeModel.h"
#include "recording/session/KeystrokeOverlay.h"
#include "recording/session/KeystrokeView.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Holds the settings and the key layout for the overlays under test. These are handed on as a
// reference and a raw pointer, so they live in the fixture and outlast the overlays and models
// made inside a test.
class RecordingOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecPrefs::registerDefaults(*defaults);
        // A fixed layout keeps the expected captions independent of the keyboard set up on the
        // machine.
        layout_ = KeyboardLayout::fromNames("us");
    }

    std::unique_ptr<KeyboardLayout> layout_;
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
};

// A press as the key reader reports it: typed text, or a key code with modifiers.
struct Press {
    double at;
    TypedKey key;
};
// A press known by its text alone, without a key code. An upper-case letter carries Shift, as it
// would when typed. The text must not be empty, because front() reads its first character.
Press typed(double at, const QString& text) {
    return {at, TypedKey{std::nullopt, text.front().isUpper() ? Shortcut::shift : 0u, text, {}}};
}
// A press known by its key code. Without text, as in most rows, the caption has to be worked out
// from the code and the layout.
Press key(double at, quint32 code, quint32 modifiers = 0, const QString& text = {}) {
    return {at, TypedKey{code, modifiers, text, {}}};
}
// One press per character at from + i * step, so typing("ab", 0, 0.1) presses a at 0 and b at 0.1.
// Pauses in the tables below count from the last of these.
QList<Press> typing(const QString& text, double from, double step) {
    QList<Press> presses;
    for (qsizetype i = 0; i < text.size(); ++i)
        presses << typed(from + double(i) * step, text.mid(i, 1));
    return presses;
}
QStringList texts(const KeystrokeModel& model) {
    QStringList list;
    for (const KeystrokeModel::Item& item : model.items())
        list << item.text;
    return list;
}

// kA is 0, a valid code, so a press without a code has to hold nullopt and not zero.
constexpr quint32 kC = 8, kS = 1, kA = 0, kReturn = 36, kF5 = 96, kEsc = 53, kTab = 48, kLeft = 123;

TEST_F(RecordingOverlaysTest, CaptionsFollowTheTyping) {
    const QString forty(40, QLatin1Char('x'));
    // The pause rows turn on one hundredth of a second: b falls at 0.1, so c at 1.3 comes 1.2 s
    // later and starts a caption, while c at 1.29 comes 1.19 s later and joins "ab". In the
    // 40-character row the last x falls at 0.39 and y at 0.5, so it is the length and not the
    // pause that splits them.
    const struct {
        const char* name;
        KeystrokeMode mode;
        QList<Press> presses;
        // Expected captions, oldest first, with at most three kept. Command is written as Ctrl,
        // option as Alt and control as Meta. In the combos row Escape gives no caption, although
        // in mode all it counts as one of the four that push the oldest out.
        QStringList captions;
    } cases[] = {
        {"quick typing builds one caption",
         KeystrokeMode::all,
         typing("hello world", 0, 0.1),
         {"hello world"}},
        {"a pause of 1.2 s starts a new one",
         KeystrokeMode::all,
         typing("ab", 0, 0.1) + typing("c", 1.3, 0.1),
         {"ab", "c"}},
        {"a pause just under 1.2 s does not",
         KeystrokeMode::all,
         typing("ab", 0, 0.1) + typing("c", 1.29, 0.1),
         {"abc"}},
        {"40 characters are not extended",
         KeystrokeMode::all,
         typing(forty, 0, 0.01) + typing("y", 0.5, 0.1),
         {forty, "y"}},
        {"39 characters are",
         KeystrokeMode::all,
         typing(forty.left(39), 0, 0.01) + typing("y", 0.5, 0.1),
         {forty.left(39) + "y"}},
        {"a shortcut stands alone and the next letter starts anew",
         KeystrokeMode::all,
         typing("ab", 0, 0.1) + QList<Press>{key(0.3, kC, Shortcut::command)} +
             typing("d", 0.4, 0.1),
         {"ab", "Ctrl+C", "d"}},
        {"special keys are shortcuts, Shift is not",
         KeystrokeMode::all,
         {key(0, kReturn), key(0.1, kS, Shortcut::shift | Shortcut::command),
          key(0.2, kTab, Shortcut::shift)},
         {"Return", "Ctrl+Shift+S", "Shift+Tab"}},
        {"a fourth caption drops the oldest",
         KeystrokeMode::all,
         {key(0, kEsc), key(0.1, kLeft), key(0.2, kF5), key(0.3, kC, Shortcut::option)},
         {"Left", "F5", "Alt+C"}},
        {"combos hide letters, Return and Shift+A, and show F5",
         KeystrokeMode::combos,
         typing("a", 0, 0.1) + QList<Press>{key(0.1, kReturn), key(0.2, kA, Shortcut::shift, "A"),
                                            key(0.3, kF5), key(0.4, kEsc),
                                            key(0.5, kS, Shortcut::control | Shortcut::command)},
         {"F5", "Meta+Ctrl+S"}},
        {"a key without a code is named by its symbol",
         KeystrokeMode::all,
         {{0, TypedKey{std::nullopt, 0, {}, "KP_Enter"}}},
         {"kp_enter"}},
    };
    for (const auto& row : cases) {
        // A new model for each row, so neither captions nor the time of the last key carry over.
        KeystrokeModel model(layout_.get());
        for (const Press& p : row.presses)
            model.handle(p.key, row.mode, p.at);
        EXPECT_EQ(texts(model), row.captions) << row.name;
    }
    // A space is drawn as a visible mark, but the replacement is made for display: the items
    // themselves keep the plain space, as the first row expects.
    EXPECT_EQ(KeystrokeModel::displayText("hello world"), QStringLiteral("hello\u2423world"));
}

TEST_F(RecordingOverlaysTest, CaptionsClearTogether1_6SecondsAfterTheLastShownKey) {
    KeystrokeModel model(layout_.get());
    EXPECT_FALSE(model.clearTime());
    model.handle(typed(0, "a").key, KeystrokeMode::combos, 0);
    EXPECT_FALSE(model.clearTime()) << "a key not shown does not start the clear";
    // The clear time runs from the F5 at 1.0, giving 1.0 + 1.6 = 2.6. The b at 2.0 is hidden in
    // combos mode and does not push it to 3.6. The times used are those passed to handle, not the
    // ones inside the presses.
    model.handle(key(0, kF5).key, KeystrokeMode::combos, 1.0);
    model.handle(typed(0, "b").key, KeystrokeMode::combos, 2.0);
    ASSERT_TRUE(model.clearTime());
    EXPECT_DOUBLE_EQ(*model.clearTime(), 2.6);
    model.clear();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_FALSE(model.clearTime());

    // The overlay clears on a timer: no key is kept after it closes.
    KeystrokeOverlay overlay(QRectF(0, 0, 400, 300), *defaults, layout_.get(), nullptr);
    // The overlay's handle takes neither mode nor time; with the registered settings a plain
    // letter is shown.
    overlay.handle(typed(0, "q").key);
    EXPECT_EQ(texts(*overlay.model()), QStringList{"q"});
    // Closing empties the captions at once instead of leaving them to the timer, so typed text
    // does not linger in memory.
    overlay.close();
    EXPECT_TRUE(overlay.model()->items().isEmpty());
    overlay.handle(typed(0, "r").key);
    EXPECT_TRUE(overlay.model()->items().isEmpty()) << "closed: keys are no longer read";
}

TEST_F(RecordingOverlaysTest, TheOverlayNamesKeysInTheLayoutItIsHanded) {
    // The key that types 4 on a US keyboard types an apostrophe on a French one (4 needs
    // Shift there); without a layout a key that types a character cannot be named.
    const std::unique_ptr<KeyboardLayout> french = KeyboardLayout::fromNames("fr");
    ASSERT_TRUE(french);
    constexpr quint32 k4 = 21;
    const struct {
        const char* name;
        KeyboardLayout* layout;
        QString caption;
    } cases[] = {
        {"us", layout_.get(), "Ctrl+4"},
        {"fr", french.get(), "Ctrl+'"},
        {"none", nullptr, "Ctrl+?"},
    };
    for (const auto& row : cases) {
        KeystrokeOverlay overlay(QRectF(0, 0, 400, 300), *defaults, row.layout, nullptr);
        // The key and modifier are the same in all rows, so the layout alone decides the name. A
        // null layout is allowed and gives a question mark in place of the key.
        overlay.handle(key(0, k4, Shortcut::command).key);
        EXPECT_EQ(texts(*overlay.model()), QStringList{row.caption}) << row.name;
    }
}

TEST_F(RecordingOverlaysTest, SizesComeFromTheSettingsWithTheirMinimums) {
    const QRectF region(100, 100, 800, 600);
    // Ring sizes have a minimum of 16 and font sizes one of 12, which zero and negative settings
    // are raised to as well. The strip height follows the font: 60 for 12 and 90 for 22.
    const struct {
        double clickSize, keySize;
        double diameter, font, stripHeight;
    } cases[] = {
        {10, 8, 16, 12, 60},
        {44, 22, 44, 22, 90},
        {-5, 0, 16, 12, 60},
    };
    for (const auto& row : cases) {
        defaults->setDouble("recClickSize", row.clickSize);
        defaults->setDouble("recKeystrokeSize", row.keySize);
        EXPECT_EQ(ClickOverlay::diameter(*defaults), row.diameter);
        EXPECT_EQ(KeystrokeOverlay::fontSize(*defaults), row.font);
        const QRectF bottom = KeystrokeOverlay::strip(region, row.font, KeystrokePosition::bottom);
        const QRectF top = KeystrokeOverlay::strip(region, row.font, KeystrokePosition::top);
        // The region ends at y = 100 + 600 = 700 and the strip keeps 24 away from that edge, so a
        // strip of 60 starts at 616. At the top it starts at 100 + 24 = 124. Both span the full
        // width of the region.
        EXPECT_EQ(bottom, QRectF(100, 700 - 24 - row.stripHeight, 800, row.stripHeight));
        EXPECT_EQ(top, QRectF(100, 124, 800, row.stripHeight));
    }

    // The captions sit in the strip, side by side, centred, along the chosen edge.
    defaults->setDouble("recKeystrokeSize", 8);
    defaults->setString("recKeystrokePosition", "top");
    KeystrokeOverlay overlay(region, *defaults, layout_.get(), nullptr);
    // The stored 8 is raised to a font of 12, whose strip is 60 high.
    EXPECT_EQ(QRectF(overlay.view()->geometry()), QRectF(100, 124, 800, 60));
    // Feeds the model directly, so that mode and times are fixed by the test. "hi" joins into one
    // caption and F5 stands alone, which makes two.
    for (const Press& p : typing("hi", 0, 0.1) + QList<Press>{key(0.2, kF5)})
        overlay.model()->handle(p.key, KeystrokeMode::all, p.at);
    // The rectangles are in the view's own coordinates, so y = 0 is the top of the strip and not
    // of the screen.
    const QList<QRectF> caps = overlay.view()->captionRects();
    ASSERT_EQ(caps.size(), 2);
    EXPECT_EQ(caps[0].top(), 0) << "top position: captions along the strip's top";
    EXPECT_NEAR(caps[1].left() - caps[0].right(), 8, 0.01);
    // Equal margins on both sides mean that the left edge of the first caption and the right edge
    // of the last add up to the strip's width.
    EXPECT_NEAR(caps[0].left() + caps[1].right(), 800, 0.01) << "centred";
    // Setting DUMP saves a picture to look at; it checks nothing.
    if (qEnvironmentVariableIsSet("DUMP")) {
        QTest::qWait(250); // the captions' appearance
        overlay.view()->grab().save("/tmp/keystrokes.png");
    }
}

TEST_F(RecordingOverlaysTest, RingsOnlyForButtonPressesInsideTheArea) {
    const QRectF region(100, 100, 400, 300);
    // The region covers x from 100 to 500 and y from 100 to 400. A press at 99 is one point
    // outside and one at 600 is well past the right edge, while the corner (100, 100) itself
    // counts as inside. Buttons 4 to 7 give no ring even at a point where the others do.
    const struct {
        int button;
        QPointF at;
        bool ring;
    } cases[] = {
        {1, {300, 200}, true},  {2, {300, 200}, true},  {3, {300, 200}, true},
        {8, {300, 200}, true},  {9, {300, 200}, true},  {4, {300, 200}, false},
        {5, {300, 200}, false}, {6, {300, 200}, false}, {7, {300, 200}, false},
        {1, {99, 200}, false},  {1, {600, 200}, false}, {1, {100, 100}, true},
    };
    for (const auto& row : cases) {
        // Built anew for each row, so the count is 0 or 1 and does not include rings of earlier
        // rows.
        ClickOverlay overlay(region, *defaults, nullptr);
        EXPECT_EQ(QRectF(overlay.panel()->geometry()), region);
        overlay.press(row.button, row.at);
        EXPECT_EQ(overlay.rippleCount(), row.ring ? 1 : 0)
            << "button " << row.button << " at " << row.at.x() << "," << row.at.y();
        overlay.close();
        // The same press is repeated after closing, so a row that gave a ring before must now give
        // none.
        overlay.press(row.button, row.at);
        EXPECT_EQ(overlay.rippleCount(), 0) << "closed";
    }

    // A ring grows from 35 % and has faded out before it is removed.
    EXPECT_DOUBLE_EQ(ClickOverlay::frameAt(0).scale, 0.35);
    EXPECT_DOUBLE_EQ(ClickOverlay::frameAt(0).opacity, 1);
    double last = 1;
    // Samples the fade every 0.05 s over the ring's whole life. Opacity may stay level between two
    // samples but must not rise, which would look like a second flash.
    for (double t = 0; t < ClickOverlay::kLifetime; t += 0.05) {
        const ClickOverlay::Frame f = ClickOverlay::frameAt(t);
        EXPECT_LE(f.opacity, last) << "at " << t << ": a ring never comes back";
        last = f.opacity;
    }
    EXPECT_GT(ClickOverlay::frameAt(0.2).opacity, 0) << "still seen 0.2 s after the press";
    // By 0.2 s the ring has grown to full size and from there on just fades, until at 0.5 s
    // nothing is left to see.
    EXPECT_EQ(ClickOverlay::frameAt(0.2).scale, 1.0);
    EXPECT_EQ(ClickOverlay::frameAt(0.5).opacity, 0);
}

// Counts pixels of `image` close to `color`.
int countNear(const QImage& image, QColor color, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Nearly transparent pixels are skipped, since their colour would not be seen. Each
            // channel is compared on its own, so smoothed edges still count within the tolerance.
            if (c.alpha() > 100 && std::abs(c.red() - color.red()) <= tolerance &&
                std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    return n;
}

TEST_F(RecordingOverlaysTest, TheBorderLiesOutsideTheAreaInBothLooks) {
    const QRectF area(200, 150, 320, 240);
    RegionBorder border(area);
    const QList<QWidget*> strips = border.windows();
    ASSERT_EQ(strips.size(), 4);
    QRegion covered;
    for (QWidget* strip : strips) {
        // No strip may touch the area, or the border would cover part of what is being recorded.
        EXPECT_FALSE(QRectF(strip->geometry()).intersects(area));
        // Joins the strips into one region, so the shape can be compared as a whole, whatever way
        // the four strips share the corners.
        covered += strip->geometry();
    }
    // The strips make the whole 4-point band round the area and nothing else.
    EXPECT_EQ(covered, QRegion(area.adjusted(-4, -4, 4, 4).toRect()) - QRegion(area.toRect()));

    // Goes from the waiting look to the recording look on the same border, so the change itself is
    // tested and not just the first drawing.
    for (bool recording : {false, true}) {
        border.setRecording(recording);
        // grab draws the widget into a picture without it having to be shown on the screen.
        const QImage top = strips[0]->grab().toImage();
        const int red = countNear(top, QColor(255, 69, 58), 40);
        const int white = countNear(top, Qt::white, 40);
        if (recording) {
            // The area is 320 wide, so at one pixel per point more than 300 red pixels is about
            // one unbroken row along the edge.
            EXPECT_GT(red, 300) << "a solid red line";
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(red, 0);
            // The lower limit shows that dashes are drawn and the upper one that they do not fill
            // the strip.
            EXPECT_GT(white, 150) << "white dashes";
            EXPECT_LT(white, 600) << "with gaps";
        }
        if (qEnvironmentVariableIsSet("DUMP"))
            top.save(QStringLiteral("/tmp/border_%1.png").arg(recording));
    }
}

} // namespace
