// The selection overlay's input on one screen, against a recording host.
#include "capture/selection/SelectionInput.h"
#include "capture/selection/SelectionHost.h"

#include <gtest/gtest.h>

namespace {

// Answers the input's questions from public fields that a test sets beforehand, and logs what the
// input reports back. Hover updates and the end of the restored hint are ignored.
class RecordingHost : public SelectionHost {
public:
    SelectionMode currentMode = SelectionMode::area;
    bool isAllInOne = false;
    bool selectsScreen = false;
    // Width divided by height; empty leaves the shape free.
    std::optional<double> ratio;
    std::optional<WindowInfo> hovered;
    QList<SelectionResult> results;
    QList<AllInOneAction> performed;
    int toggles = 0;
    int changes = 0;
    int resets = 0;
    QPointF pointer{500, 500};

    SelectionMode mode() const override { return currentMode; }
    bool allInOne() const override { return isAllInOne; }
    bool clickSelectsScreen() const override { return selectsScreen; }
    std::optional<double> aspect() const override { return ratio; }
    std::optional<WindowInfo> hoveredWindow() const override { return hovered; }
    void finish(const SelectionResult& result) override { results << result; }
    void perform(AllInOneAction action, SelectionInput*) override { performed << action; }
    void toggleMode() override { ++toggles; }
    void updateHover(QPointF) override {}
    void selectionChanged(SelectionInput&) override { ++changes; }
    void selectionWillReset(SelectionInput&) override { ++resets; }
    void endRestoredHint() override {}
    QPointF pointerLocation() const override { return pointer; }
    // The new place is what pointerLocation() returns next, so successive nudges add up.
    void warpPointer(QPointF global) override { pointer = global; }
};

// A 1440 × 900 screen standing right of a 1280-point-wide one.
const QRectF screenFrame(1280, 0, 1440, 900);

// Points passed to the input count from this screen's corner, while finished results are global,
// so 1280 is added to their x.
class SelectionInputTest : public ::testing::Test {
protected:
    // Goes through the midpoint so that the input sees more than one move before the release.
    // Tests that need the drag still open call the steps themselves and leave out mouseUp.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        input.mouseDown(from);
        input.mouseDragged((from + to) / 2, modifiers);
        input.mouseDragged(to, modifiers);
        input.mouseUp();
    }

    // Declared before the input, which holds its address, so it is built first and destroyed last.
    RecordingHost host;
    SelectionInput input{&host, screenFrame};
};

TEST_F(SelectionInputTest, PlainDragFinishesWithAnIntegralAreaInGlobalPoints) {
    // Vertically 100.5 to 200.5 becomes 100 to 201, a height of 101. The global x of 1380 is 1280
    // plus 100.
    drag({100.25, 100.5}, {300.25, 200.5});
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].kind, SelectionResult::Kind::area);
    // Rounded outward: 100.25…300.25 becomes 100…301.
    EXPECT_EQ(host.results[0].rect, QRect(1380, 100, 201, 101));

    host.results.clear();
    // Edges already on whole points must not grow: 100 to 300 stays 200 wide.
    SelectionInput whole{&host, screenFrame};
    whole.mouseDown({100, 100});
    whole.mouseDragged({300, 200}, Qt::NoModifier);
    whole.mouseUp();
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].rect, QRect(1380, 100, 200, 100));
}

TEST_F(SelectionInputTest, CreationRectanglesFollowModifiersAndAspect) {
    // With Shift the longer distance sets the side: 120 right and 40 up give 120, so the top is
    // 300 - 120 = 180. Alt treats that distance as half the side, giving 240 around the start.
    // With 16:9 the horizontal distance leads: 160 wide needs 90 high, whether the pointer went 20
    // or 200 points down. Clipping leaves 1440 - 1400 = 40 by 900 - 850 = 50.
    struct Case {
        const char* name;
        QPointF from, to;
        Qt::KeyboardModifiers modifiers;
        std::optional<double> aspect;
        QRectF expected;
    };
    const Case cases[] = {
        {"free", {100, 100}, {300, 200}, Qt::NoModifier, {}, {100, 100, 200, 100}},
        {"free, dragged up and left",
         {300, 200},
         {100, 100},
         Qt::NoModifier,
         {},
         {100, 100, 200, 100}},
        {"shift: 120 right, 40 up grows a square up",
         {200, 300},
         {320, 260},
         Qt::ShiftModifier,
         {},
         {200, 180, 120, 120}},
        {"shift+alt: square centred on the start",
         {200, 300},
         {320, 260},
         Qt::ShiftModifier | Qt::AltModifier,
         {},
         {80, 180, 240, 240}},
        {"alt alone centres", {200, 200}, {250, 220}, Qt::AltModifier, {}, {150, 180, 100, 40}},
        {"16:9, 160 right and 20 down",
         {100, 100},
         {260, 120},
         Qt::NoModifier,
         16.0 / 9,
         {100, 100, 160, 90}},
        {"16:9 dragged up extends up",
         {100, 300},
         {260, 280},
         Qt::NoModifier,
         16.0 / 9,
         {100, 210, 160, 90}},
        {"aspect wins over shift",
         {100, 100},
         {260, 300},
         Qt::ShiftModifier,
         16.0 / 9,
         {100, 100, 160, 90}},
        {"clipped to the screen",
         {1400, 850},
         {1500, 950},
         Qt::NoModifier,
         {},
         {1400, 850, 40, 50}},
    };
    for (const Case& c : cases) {
        // The input reads the ratio from the host at the call, so one input serves every case.
        host.ratio = c.aspect;
        EXPECT_EQ(input.rect(c.from, c.to, c.modifiers), c.expected) << c.name;
    }
}

TEST_F(SelectionInputTest, TinyDragStaysOpenOrTakesTheWholeScreen) {
    // Three points each way counts as a click rather than an area, and the unfinished selection
    // and drag start are both cleared.
    drag({100, 100}, {103, 103});
    EXPECT_TRUE(host.results.isEmpty());
    EXPECT_FALSE(input.selection.has_value());
    EXPECT_FALSE(input.dragStart.has_value());

    // The same small gesture now returns the full screen frame in global points.
    host.selectsScreen = true;
    drag({100, 100}, {103, 103});
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].kind, SelectionResult::Kind::area);
    EXPECT_EQ(host.results[0].rect, QRect(1280, 0, 1440, 900));
}

TEST_F(SelectionInputTest, SpaceSlidesTheAreaAndTheDragResumesFromThere) {
    input.mouseDown({100, 100});
    input.mouseDragged({200, 200}, Qt::NoModifier);
    EXPECT_TRUE(input.keyDown(SelectionKey::space, false, Qt::NoModifier));
    EXPECT_EQ(host.toggles, 0) << "Space during a drag does not switch modes";
    input.mouseDragged({250, 200}, Qt::NoModifier);
    // The pointer went 50 points right with Space held, so the area moved from x 100 to 150 and
    // kept its size.
    EXPECT_EQ(*input.selection, QRectF(150, 100, 100, 100));
    // Stops at the screen's edge.
    input.mouseDragged({1600, 200}, Qt::NoModifier);
    // The furthest left edge is 1440 - 100 = 1340, though the pointer itself went on to 1600.
    EXPECT_EQ(*input.selection, QRectF(1340, 100, 100, 100));
    input.mouseDragged({1440, 200}, Qt::NoModifier);
    input.keyUp(SelectionKey::space);
    input.mouseDragged({1440, 250}, Qt::NoModifier);
    // The overshoot to 1600 must not be subtracted on the way back: the pointer was 100 points
    // right of the left edge when Space went down, so at 1440 the edge is still at 1340. After
    // Space is released the start corner has moved along with the area, and 50 points further down
    // only makes it 150 high.
    EXPECT_EQ(*input.selection, QRectF(1340, 100, 100, 150));
}

TEST_F(SelectionInputTest, KeysConfirmCancelSwitchAndNudge) {
    // Space outside a drag toggles once, however long it auto-repeats.
    input.keyDown(SelectionKey::space, false, Qt::NoModifier);
    // The second argument marks an auto-repeated press.
    input.keyDown(SelectionKey::space, true, Qt::NoModifier);
    input.keyDown(SelectionKey::space, true, Qt::NoModifier);
    EXPECT_EQ(host.toggles, 1);

    // Return hands the area to perform(screenshot); keypad Enter finishes a plain area.
    input.mouseDown({10, 10});
    // The button stays down, because releasing it would finish a plain area before the keys could
    // act on it.
    input.mouseDragged({60, 40}, Qt::NoModifier);
    input.keyDown(SelectionKey::returnKey, false, Qt::NoModifier);
    EXPECT_EQ(host.performed, QList<AllInOneAction>{AllInOneAction::screenshot});
    input.keyDown(SelectionKey::keypadEnter, false, Qt::NoModifier);
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].rect, QRect(1290, 10, 50, 30));

    // Shift+arrow moves the pointer 10 points; the area stays.
    const QRectF before = *input.selection;
    input.keyDown(SelectionKey::right, false, Qt::ShiftModifier);
    input.keyDown(SelectionKey::up, false, Qt::NoModifier);
    // Shift moves x from 500 to 510. The plain arrow moves one point, and since y grows downwards,
    // up gives 499.
    EXPECT_EQ(host.pointer, QPointF(510, 499));
    EXPECT_EQ(*input.selection, before);

    // False tells the caller that the key was not used.
    EXPECT_FALSE(input.keyDown(SelectionKey::other, false, Qt::NoModifier));
    input.keyDown(SelectionKey::escape, false, Qt::NoModifier);
    input.rightMouseDown();
    // One result came from keypad Enter, one from Escape and one from the right button.
    ASSERT_EQ(host.results.size(), 3);
    EXPECT_TRUE(host.results[1].isCancelled());
    EXPECT_TRUE(host.results[2].isCancelled());
}

TEST_F(SelectionInputTest, RightClickDuringADragCancels) {
    input.mouseDown({10, 10});
    input.mouseDragged({200, 200}, Qt::NoModifier);
    input.rightMouseDown();
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_TRUE(host.results[0].isCancelled());
}

TEST_F(SelectionInputTest, WindowModePicksTheHoveredWindowOnRelease) {
    host.currentMode = SelectionMode::window;
    input.mouseDown({100, 100});
    input.mouseUp();
    EXPECT_TRUE(host.results.isEmpty()) << "over the desktop nothing happens";
    // The input asks the host which window is hovered, so the same click now has something to
    // pick.
    host.hovered = WindowInfo{42, 7, "Editor", "notes", QRectF(1300, 20, 400, 300)};
    input.mouseDown({100, 100});
    input.mouseUp();
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].kind, SelectionResult::Kind::window);
    EXPECT_EQ(host.results[0].window->id, 42u);
}

class AllInOneInputTest : public SelectionInputTest {
protected:
    // Runs before each test of this fixture, so presses meet an existing area that can be moved or
    // resized.
    void SetUp() override {
        host.isAllInOne = true;
        input.setSelection(QRectF(100, 100, 200, 100));
    }
};

TEST_F(AllInOneInputTest, ReleaseKeepsTheAreaAndAClickRemovesIt) {
    // Without the preset area, the count below shows that a press reports a reset even when there
    // is no area to lose.
    input.selection.reset();
    drag({500, 500}, {600.5, 560.25});
    EXPECT_TRUE(host.results.isEmpty());
    // Release rounds the area outward, 600.5 to 601 and 560.25 to 561, and keeps it in the
    // screen's own points.
    EXPECT_EQ(*input.selection, QRectF(500, 500, 101, 61));
    EXPECT_EQ(host.resets, 1);

    // A press outside the area starts a new one, and with no movement nothing is left to keep.
    drag({900, 800}, {900, 800});
    EXPECT_FALSE(input.selection.has_value());
    EXPECT_EQ(host.resets, 2);
    EXPECT_GE(host.changes, 2) << "the bar hears of the lost area";
}

TEST_F(AllInOneInputTest, HandlesResizeAndTheInsideMoves) {
    // The press at (305, 205) is 5 points off the corner, yet the corner lands exactly on the
    // pointer: 400 - 100 = 300 wide and 260 - 100 = 160 high. Dragging the right handle to 50
    // makes the old left edge, 100, the right one. With 2:1 the dragged side decides the other:
    // the bottom at 250 gives a height of 150 and so a width of 300, and the left handle at 0
    // gives a width of 300 and so a height of 150.
    struct Case {
        const char* name;
        QPointF press, to;
        std::optional<double> aspect;
        QRectF expected;
    };
    // The area is (100, 100, 200, 100): right 300, bottom 200.
    const Case cases[] = {
        {"press inside moves", {200, 150}, {250, 170}, {}, {150, 120, 200, 100}},
        {"move stops at the edge", {200, 150}, {-500, 150}, {}, {0, 100, 200, 100}},
        {"corner within 8 points resizes", {305, 205}, {400, 260}, {}, {100, 100, 300, 160}},
        {"right handle past the left edge flips", {300, 150}, {50, 150}, {}, {50, 100, 50, 100}},
        {"bottom handle with 2:1, width follows on the right",
         {200, 200},
         {200, 250},
         2.0,
         {100, 100, 300, 150}},
        {"left handle with 2:1 keeps the top", {100, 150}, {0, 150}, 2.0, {0, 100, 300, 150}},
        {"top handle with 2:1 keeps the bottom", {200, 100}, {200, 50}, 2.0, {100, 50, 300, 150}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same area, since the previous one moved or resized it. Setting
        // it this way does not count as a reset, as the check after the loop shows.
        input.setSelection(QRectF(100, 100, 200, 100));
        host.ratio = c.aspect;
        input.mouseDown(c.press);
        input.mouseDragged(c.to, Qt::NoModifier);
        EXPECT_EQ(*input.selection, c.expected) << c.name;
        // Ends this drag before the next press; in this mode the release finishes nothing.
        input.mouseUp();
    }
    EXPECT_EQ(host.resets, 0) << "no press started a new area";
    EXPECT_TRUE(host.results.isEmpty());
}

TEST_F(AllInOneInputTest, KeypadEnterAndReturnPerform) {
    // In the plain mode this key produced a result, but here it is handed to perform() just like
    // Return.
    input.keyDown(SelectionKey::keypadEnter, false, Qt::NoModifier);
    input.keyDown(SelectionKey::returnKey, false, Qt::NoModifier);
    EXPECT_EQ(host.performed.size(), 2);
    EXPECT_TRUE(host.results.isEmpty());
}

TEST(AllInOneActionTest, RawValuesRoundTrip) {
    for (auto action : {AllInOneAction::screenshot, AllInOneAction::scrolling,
                        AllInOneAction::record, AllInOneAction::gif, AllInOneAction::text})
        EXPECT_EQ(allInOneActionFromString(toString(action)), action);
    // Text that belongs to no action gives nullopt instead of a default action, and a different
    // capital letter is enough for that.
    EXPECT_EQ(allInOneActionFromString("Screenshot"), std::nullopt);
    EXPECT_EQ(allInOneActionFromString(""), std::nullopt);
}

} // namespace
