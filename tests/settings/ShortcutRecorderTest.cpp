/*
 * Feeds key events to two recorder fields in one window and checks what they report, show and do
 * to the global hot keys. A click starts recording and suspends the hot keys; an accepted key, a
 * clearing key, Esc or the loss of focus ends it and resumes them. Both fields report into one
 * list of changes and one beep counter, which tests clear between steps. The window must be
 * active, since recording ends when it is not.
 */
#include "settings/ShortcutRecorder.h"
#include "SettingsFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Key codes as Shortcut stores them, not X keycodes; press() translates them through the layout.
constexpr quint32 kA = 0, k4 = 21, kF5 = 96, kPrint = 105;

class ShortcutRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        auto* layout = new QVBoxLayout(&window);
        // The window owns both fields. It is declared after the fixture and so destroyed before
        // it, while the hot keys the fields refer to still exist.
        first = new ShortcutRecorder(*f.hotKeys, f.layout.get(), &window);
        second = new ShortcutRecorder(*f.hotKeys, f.layout.get(), &window);
        for (ShortcutRecorder* r : {first, second}) {
            layout->addWidget(r);
            r->beep = [this] { ++f.beeps; };
            r->onChange = [this](const std::optional<Shortcut>& s) { changes << s; };
        }
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A key press as X delivers it: the key's X keycode in the US layout as scan code.
    void press(ShortcutRecorder* r, int qtKey, quint32 keyCode, Qt::KeyboardModifiers mods = {}) {
        // A key the layout does not know is sent with scan code 0.
        const quint32 scan = f.layout->xKeyCode(keyCode).value_or(0);
        QKeyEvent event(QEvent::KeyPress, qtKey, mods, scan, 0, 0);
        QApplication::sendEvent(r, &event);
    }
    // Sends no scan code, for keys the recorder knows by their Qt key alone: Esc, Backspace,
    // Delete and the modifiers.
    void pressKey(ShortcutRecorder* r, int qtKey, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent event(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(r, &event);
    }
    void click(ShortcutRecorder* r) { QTest::mouseClick(r, Qt::LeftButton); }

    SettingsFixture f;
    QWidget window;
    ShortcutRecorder* first = nullptr;
    ShortcutRecorder* second = nullptr;
    QList<std::optional<Shortcut>> changes;
};

} // namespace

TEST_F(ShortcutRecorderTest, CombinationsAreStoredWithTheirModifiers) {
    // Ctrl is stored as command, Super as control and Alt as option. Shift+4 arrives as a dollar
    // sign, yet the stored key is 21: it comes from the scan code, not from the character. F5 and
    // Print need no modifier.
    const struct {
        const char* name;
        int qtKey;
        quint32 keyCode;
        Qt::KeyboardModifiers mods;
        Shortcut expected;
    } cases[] = {
        {"Alt+A", Qt::Key_A, kA, Qt::AltModifier, Shortcut(kA, Shortcut::option)},
        {"Shift+Ctrl+4", Qt::Key_Dollar, k4, Qt::ShiftModifier | Qt::ControlModifier,
         Shortcut(k4, Shortcut::shift | Shortcut::command)},
        {"Super+A", Qt::Key_A, kA, Qt::MetaModifier, Shortcut(kA, Shortcut::control)},
        {"F5", Qt::Key_F5, kF5, {}, Shortcut(kF5, 0)},
        {"Print", Qt::Key_Print, kPrint, {}, Shortcut(kPrint, 0)},
        {"Shift+F5", Qt::Key_F5, kF5, Qt::ShiftModifier, Shortcut(kF5, Shortcut::shift)},
        {"keypad flag dropped", Qt::Key_A, kA, Qt::AltModifier | Qt::KeypadModifier,
         Shortcut(kA, Shortcut::option)},
    };
    for (const auto& c : cases) {
        changes.clear();
        click(first);
        ASSERT_TRUE(first->isRecording()) << c.name;
        press(first, c.qtKey, c.keyCode, c.mods);
        EXPECT_FALSE(first->isRecording()) << c.name;
        // The list must hold exactly one entry, so a key reported twice fails as well.
        EXPECT_EQ(changes, QList<std::optional<Shortcut>>{c.expected}) << c.name;
        EXPECT_EQ(first->shortcut(), c.expected) << c.name;
        EXPECT_FALSE(f.hotKeys->isSuspended()) << c.name;
    }
    EXPECT_EQ(f.beeps, 0);
    EXPECT_EQ(first->displayedText(), "Alt+A");
}

TEST_F(ShortcutRecorderTest, RefusedKeysBeepAndModifiersAloneAreIgnored) {
    first->setShortcut(Shortcut(kA, Shortcut::option));
    click(first);
    // Shift is not enough for a letter, though it is for F5 above. Both presses are refused with a
    // beep and recording goes on.
    press(first, Qt::Key_A, kA, Qt::ShiftModifier);
    press(first, Qt::Key_A, kA);
    EXPECT_EQ(f.beeps, 2);
    // A modifier pressed alone may be the start of a combination, so it neither beeps nor ends
    // recording.
    pressKey(first, Qt::Key_Control, Qt::ControlModifier);
    pressKey(first, Qt::Key_Shift, Qt::ShiftModifier);
    pressKey(first, Qt::Key_Super_L, Qt::MetaModifier);
    EXPECT_EQ(f.beeps, 2);
    EXPECT_TRUE(first->isRecording());
    EXPECT_TRUE(f.hotKeys->isSuspended());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(first->displayedText(), "Type shortcut…");
}

TEST_F(ShortcutRecorderTest, BackspaceAndDeleteClearEscCancels) {
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        changes.clear();
        first->setShortcut(Shortcut(kA, Shortcut::option));
        click(first);
        pressKey(first, key);
        // One entry holding no shortcut: clearing is reported, unlike Esc below, which leaves the
        // list empty.
        EXPECT_EQ(changes, QList<std::optional<Shortcut>>{std::nullopt});
        EXPECT_EQ(first->shortcut(), std::nullopt);
        EXPECT_EQ(first->displayedText(), "Record Shortcut");
        EXPECT_FALSE(f.hotKeys->isSuspended());
    }
    changes.clear();
    first->setShortcut(Shortcut(kA, Shortcut::option));
    click(first);
    pressKey(first, Qt::Key_Escape);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(f.hotKeys->isSuspended());
    EXPECT_EQ(first->displayedText(), "Alt+A");
}

TEST_F(ShortcutRecorderTest, HotKeysAreSuspendedOnceAndResumedOnEveryWayOut) {
    const std::optional<quint32> held = f.grabber->idOf(Shortcut(21, 2816)); // captureArea
    ASSERT_TRUE(held.has_value());
    // Drops the calls made before this point, so the counts below belong to the clicks.
    f.grabber->ungrabCalls.clear();
    click(first);
    click(first); // a second click keeps recording; the second suspension does nothing
    EXPECT_EQ(f.grabber->ungrabCalls.count(*held), 1);
    // A click into the other field: the first resumes, then the second suspends.
    f.grabber->grabCalls.clear();
    f.grabber->ungrabCalls.clear();
    click(second);
    EXPECT_FALSE(first->isRecording());
    EXPECT_TRUE(second->isRecording());
    // One grab from the first field resuming and one ungrab from the second suspending. In the
    // reverse order the hot keys would end up active while the second field records.
    EXPECT_EQ(f.grabber->grabCalls.count(*held), 1);
    EXPECT_EQ(f.grabber->ungrabCalls.count(*held), 1);
    EXPECT_TRUE(f.hotKeys->isSuspended());
    pressKey(second, Qt::Key_Escape);
    EXPECT_FALSE(f.hotKeys->isSuspended());

    // Hiding the window, and destroying a field, end recording too.
    click(first);
    window.hide();
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(f.hotKeys->isSuspended());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    click(second);
    // Deleted while it records, so its destructor has to resume the hot keys. The window drops the
    // child by itself; the pointer is cleared because the fixture keeps it.
    delete second;
    second = nullptr;
    EXPECT_FALSE(f.hotKeys->isSuspended());
}

TEST_F(ShortcutRecorderTest, AnotherWindowTakingTheFocusEndsRecording) {
    click(first);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(f.hotKeys->isSuspended());
}

// The prompt stays while recording, and the new value appears once Esc ends it. Esc must not bring
// back the value from before the recording.
TEST_F(ShortcutRecorderTest, AValueSetWhileRecordingShowsAfterwards) {
    click(first);
    first->setShortcut(Shortcut(kA, Shortcut::option));
    EXPECT_EQ(first->displayedText(), "Type shortcut…");
    pressKey(first, Qt::Key_Escape);
    EXPECT_EQ(first->displayedText(), "Alt+A");
}

TEST_F(ShortcutRecorderTest, KeysOutsideRecordingAreLeftToTheWindow) {
    // Focus without a click does not start recording, so Alt+A passes without a change or a beep.
    first->setFocus();
    press(first, Qt::Key_A, kA, Qt::AltModifier);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(f.beeps, 0);
}
