/*
 * Checks Shortcut, a key code with modifier flags: how it is named through a keyboard layout,
 * converted from and to Qt modifiers, and stored as JSON. The flags and the names use different
 * words, so command shows as Ctrl, option as Alt and control as Meta. Tables of cases run through
 * one loop, whose message tells which row failed. Keys that type a character need a layout for
 * their name, while keys such as Space and F1 do not.
 */
#include "platform/hotkeys/Shortcut.h"
#include "platform/hotkeys/KeyboardLayout.h"

#include <QJsonDocument>
#include <QKeySequence>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload through the namespace of QString, so it has to stay outside the
// unnamed namespace below. With it, a failed comparison prints readable text rather than the
// string's elements.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {
// 256 + 512 + 2048 + 4096 = 6912.
constexpr quint32 kAll = Shortcut::command | Shortcut::shift | Shortcut::option | Shortcut::control;

class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        us_ = KeyboardLayout::fromNames("us");
        // A fatal failure in SetUp() keeps the test body from running, so tests can use us_
        // without checking it.
        ASSERT_TRUE(us_);
    }
    std::unique_ptr<KeyboardLayout> us_;
};
} // namespace

// Modifiers are listed as Meta, Ctrl, Alt, Shift before the key, and a letter is upper case even
// without Shift. A code without a name becomes "?" but keeps its modifiers.
TEST_F(ShortcutTest, DisplayNamesOnAUSLayout) {
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        const char* name;
    } cases[] = {
        {21, 2816, "Ctrl+Alt+Shift+4"},
        {49, Shortcut::command, "Ctrl+Space"},
        {122, 0, "F1"},
        {90, 0, "F20"},
        {36, 0, "Return"},
        {53, 0, "Esc"},
        {123, 0, "Left"},
        {51, 0, "Backspace"},
        {117, 0, "Del"},
        {105, Shortcut::shift, "Shift+Print"},
        {0, 0, "A"},
        {0, kAll, "Meta+Ctrl+Alt+Shift+A"},
        {46, Shortcut::control | Shortcut::command, "Meta+Ctrl+M"},
        {50, 0, "`"},
        {83, 0, "1"},    // keypad 1 names its digit, with or without Num Lock
        {10, 0, "?"},    // a code that names no key of the table
        {70000, 0, "?"}, // larger than any key event carries
        {70000, 2816, "Ctrl+Alt+Shift+?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shortcut(c.keyCode, c.modifiers).displayName(us_.get()), QString(c.name))
            << c.keyCode << " " << c.modifiers;
}

TEST_F(ShortcutTest, NamesFollowTheLayoutAndFixedNamesNeedNone) {
    auto french = KeyboardLayout::fromNames("fr");
    ASSERT_TRUE(french);
    // French keys type digits with Shift: code 21 is the key whose Shift level is 4, and
    // without modifiers it types an apostrophe. The a is found on its own key.
    EXPECT_EQ(Shortcut::name(21, french.get()), "'");
    EXPECT_EQ(Shortcut::name(0, french.get()), "A");
    EXPECT_EQ(Shortcut::name(21, us_.get()), "4");
    // Letters are looked up by what they type, so code 0 is another physical key on the French
    // layout. Digits keep their position, so code 21 is the same X key on both.
    EXPECT_NE(french->xKeyCode(0), us_->xKeyCode(0));
    EXPECT_EQ(french->xKeyCode(21), us_->xKeyCode(21));

    // No display, no layout.
    EXPECT_EQ(Shortcut::name(0, nullptr), "?");
    EXPECT_EQ(Shortcut(0, 0).menuKeyEquivalent(nullptr), std::nullopt);
    EXPECT_EQ(Shortcut::name(49, nullptr), "Space");
    EXPECT_EQ(Shortcut::name(122, nullptr), "F1");
}

TEST_F(ShortcutTest, WordingAndOrderAreQtPortableKeySequences) {
    const struct {
        quint32 keyCode;
        int qtKey;
    } keys[] = {{36, Qt::Key_Return},    {48, Qt::Key_Tab},       {49, Qt::Key_Space},
                {51, Qt::Key_Backspace}, {53, Qt::Key_Escape},    {117, Qt::Key_Delete},
                {123, Qt::Key_Left},     {124, Qt::Key_Right},    {126, Qt::Key_Up},
                {125, Qt::Key_Down},     {115, Qt::Key_Home},     {119, Qt::Key_End},
                {116, Qt::Key_PageUp},   {121, Qt::Key_PageDown}, {114, Qt::Key_Insert},
                {105, Qt::Key_Print},    {122, Qt::Key_F1},       {64, Qt::Key_F17},
                {21, Qt::Key_4},         {0, Qt::Key_A}};
    for (const auto& k : keys) {
        // No modifier, three of them, all four, and control alone, which must come out as Meta.
        // With 20 keys this makes 80 comparisons.
        for (quint32 mods : {0u, 2816u, kAll, unsigned(Shortcut::control)}) {
            const Shortcut s(k.keyCode, mods);
            // Qt's own text serves as the reference. PortableText does not depend on the user's
            // language, so the result is the same on any machine.
            const QKeySequence sequence(QKeyCombination(s.qtModifiers(), Qt::Key(k.qtKey)));
            EXPECT_EQ(s.displayName(us_.get()), sequence.toString(QKeySequence::PortableText))
                << k.keyCode << " " << mods;
        }
    }
}

TEST_F(ShortcutTest, MenuKeyEquivalents) {
    EXPECT_EQ(Shortcut(49, 0).menuKeyEquivalent(us_.get()), QString(" "));
    EXPECT_EQ(Shortcut(36, 0).menuKeyEquivalent(us_.get()), QString("\r"));
    EXPECT_EQ(Shortcut(48, 0).menuKeyEquivalent(us_.get()), QString("\t"));
    // An equivalent has to be a single character.
    EXPECT_EQ(Shortcut(122, 0).menuKeyEquivalent(us_.get()),
              std::nullopt); // "F1" is two characters
    // Lower case, although the display name is "A" and 2816 includes Shift: the modifiers have no
    // effect on the character.
    EXPECT_EQ(Shortcut(0, 2816).menuKeyEquivalent(us_.get()), QString("a"));
    EXPECT_EQ(Shortcut(21, 2816).menuKeyEquivalent(us_.get()), QString("4"));
    // The "?" of the display name must not leak into a menu as if it were a real key.
    EXPECT_EQ(Shortcut(70000, 0).menuKeyEquivalent(us_.get()), std::nullopt);
}

TEST_F(ShortcutTest, CarbonFlagsFromQtModifiers) {
    // 256 for Ctrl plus 2048 for Alt.
    EXPECT_EQ(Shortcut::carbonFlags(Qt::ControlModifier | Qt::AltModifier), 2304u);
    // The keypad flag has no counterpart and is dropped, leaving 512 for Shift.
    EXPECT_EQ(Shortcut::carbonFlags(Qt::ShiftModifier | Qt::KeypadModifier), 512u);
    EXPECT_EQ(Shortcut::carbonFlags(Qt::MetaModifier), 4096u);
    EXPECT_EQ(Shortcut::carbonFlags(Qt::GroupSwitchModifier), 0u);
    EXPECT_EQ(Shortcut::carbonFlags(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier),
              2816u);
    // Steps through the multiples of 256 up to 6912. Those containing 1024, which is no modifier
    // here, are skipped, so the 16 combinations of the four flags remain, and each must survive
    // the way to Qt and back.
    for (quint32 mask = 0; mask <= kAll; mask += 256)
        if ((mask & ~kAll) == 0)
            EXPECT_EQ(Shortcut::carbonFlags(Shortcut(0, mask).qtModifiers()), mask);
    // This constructor takes Qt modifiers and converts them: 256 + 512 = 768.
    const Shortcut fromEvent(21, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fromEvent, Shortcut(21, 768));
}

TEST_F(ShortcutTest, FunctionKeysAreTheTwentyFKeyPositions) {
    const QSet<quint32>& codes = Shortcut::functionKeyCodes();
    EXPECT_EQ(codes.size(), 20);
    // Code 105 is let through because it is named Print rather than with an F.
    for (quint32 code : codes)
        EXPECT_TRUE(Shortcut::name(code, us_.get()).startsWith('F') || code == 105) << code;
    EXPECT_FALSE(codes.contains(49));
}

TEST_F(ShortcutTest, JsonFormAndItsDecoding) {
    EXPECT_EQ(QJsonDocument(Shortcut(21, 2816).toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"keyCode":21,"modifiers":2816})"));
    // Both members must be whole numbers that fit in 32 unsigned bits: 4294967295 is accepted and
    // 4294967296 is not. Member order does not matter and extra members are ignored.
    const struct {
        const char* json;
        std::optional<Shortcut> expected;
    } cases[] = {
        {R"({"keyCode":21,"modifiers":2816})", Shortcut(21, 2816)},
        {R"({"modifiers":768,"keyCode":20,"extra":1})", Shortcut(20, 768)},
        {R"({"keyCode":4294967295,"modifiers":0})", Shortcut(4294967295u, 0)},
        {R"({"keyCode":21})", std::nullopt},
        {R"({"modifiers":2816})", std::nullopt},
        {R"({"keyCode":"21","modifiers":2816})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":2816})", std::nullopt},
        {R"({"keyCode":21.5,"modifiers":2816})", std::nullopt},
        {R"({"keyCode":4294967296,"modifiers":0})", std::nullopt},
        {R"({"keyCode":21,"modifiers":null})", std::nullopt},
    };
    for (const auto& c : cases) {
        const QJsonObject object = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(Shortcut::fromJson(object), c.expected) << c.json;
    }
    EXPECT_EQ(Shortcut::fromJson(QJsonValue(21)), std::nullopt);
}
