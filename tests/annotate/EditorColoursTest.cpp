/*
 * Tests the colours the editor offers and stores, and the set of commands its window hands out.
 * Fixed tables pin the system and palette colours, and the recent colours are written to and read
 * from in-memory settings to check order, limit and tolerance of bad entries. The last test wraps
 * a set of callbacks with an owner object and calls them before and after that owner is destroyed.
 */
#include "annotate/document/AnnotatePalette.h"
#include "annotate/document/RecentColors.h"
#include "annotate/document/StoredColor.h"
#include "annotate/window/AnnotateActions.h"
#include "core/Defaults.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Compares colours as text, so a failed check prints readable values and differences in colour
// spec between QColor objects don't matter.
QStringList hexes(const QList<QColor>& colors) {
    QStringList out;
    for (const QColor& c : colors)
        out << ColorHelpers::hexString(c);
    return out;
}

} // namespace

TEST(SystemColors, DarkAppearanceTable) {
    const struct {
        SystemColor color;
        const char* hex;
    } cases[] = {{SystemColor::red, "#FF453A"},    {SystemColor::orange, "#FF9F0A"},
                 {SystemColor::yellow, "#FFD60A"}, {SystemColor::green, "#30D158"},
                 {SystemColor::blue, "#0A84FF"},   {SystemColor::purple, "#BF5AF2"},
                 {SystemColor::pink, "#FF375F"},   {SystemColor::gray, "#98989D"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorHelpers::hexString(SystemColors::color(c.color)), c.hex);
        // Alpha is checked separately because the six-digit text says nothing about it.
        EXPECT_EQ(SystemColors::color(c.color).alpha(), 255);
    }
}

TEST(AnnotatePalette, TwelveColoursInToolbarOrder) {
    EXPECT_EQ(hexes(AnnotatePalette::colors()),
              QStringList({"#FF5A4F", "#FF9F0A", "#FFD60A", "#30D158", "#63E6E2", "#40C8E0",
                           "#0A84FF", "#5E5CE6", "#BF5AF2", "#FF375F", "#000000", "#FFFFFF"}));
}

// The settings live in memory, so each test starts with an empty list and leaves no stored values
// behind. The owning pointer must be declared before the reference, because members are
// initialised in that order and the reference is bound to what it points to.
class RecentColorsTest : public ::testing::Test {
protected:
    std::unique_ptr<Defaults> owned = Defaults::inMemory();
    Defaults& defaults = *owned;
};

TEST_F(RecentColorsTest, NewestFirstWithoutDuplicatesAndAtMostEight) {
    EXPECT_TRUE(RecentColors::all(defaults).isEmpty());
    for (int i = 1; i <= 8; ++i)
        RecentColors::add(QColor(i, 0, 0), defaults);
    EXPECT_EQ(RecentColors::all(defaults).size(), 8);
    // The loop ends with red = 8, so the newest entry comes first and red = 1 is the oldest.
    EXPECT_EQ(RecentColors::all(defaults).first(), QColor(8, 0, 0));

    // The third entry moves to the front; nothing is duplicated.
    RecentColors::add(QColor(6, 0, 0), defaults);
    EXPECT_EQ(hexes(RecentColors::all(defaults)),
              QStringList({"#060000", "#080000", "#070000", "#050000", "#040000", "#030000",
                           "#020000", "#010000"}));

    // A ninth distinct colour drops the oldest.
    RecentColors::add(QColor(9, 0, 0), defaults);
    const QStringList after = hexes(RecentColors::all(defaults));
    EXPECT_EQ(after.size(), 8);
    EXPECT_EQ(after.first(), "#090000");
    EXPECT_FALSE(after.contains("#010000"));

    // Alpha and sub-8-bit differences are the same entry.
    RecentColors::add(QColor::fromRgbF(0.0352f, 0, 0, 0.3f), defaults); // rounds to #090000
    EXPECT_EQ(hexes(RecentColors::all(defaults)), after);
}

TEST_F(RecentColorsTest, SkipsStoredEntriesThatAreNoColour) {
    // Writes straight to the settings key the list is read from, bypassing the checks made when
    // adding. Only a # with six hex digits counts: QColor would accept the name "red", but it is
    // skipped here, as are five and eight digits. Lower case is read and comes back in upper case.
    defaults.setStringList("annotateRecentColors",
                           {"#FF0000", "red", "#12345", "#00ff00", "#0000FFAA"});
    EXPECT_EQ(hexes(RecentColors::all(defaults)), QStringList({"#FF0000", "#00FF00"}));
}

TEST(StoredColor, KeepsAlpha) {
    const QColor half = QColor::fromRgb(10, 132, 255, 128);
    // The alpha comes last: 128 is 80 in hex. Qt's own eight-digit form puts alpha first, so the
    // two must not be mixed.
    EXPECT_EQ(StoredColor::toText(half), "#0A84FF80");
    EXPECT_EQ(StoredColor::fromText("#0A84FF80"), half);
    EXPECT_EQ(StoredColor::fromText("#0a84ff80"), half);
    // The text must be a # and exactly eight hex digits. "+A" and the leading space are listed
    // because common number parsers accept a sign or blanks.
    for (const char* bad : {"#0A84FF", "0A84FF80", "#0A84FF8G", "#+A84FF80", " #0A84FF80", ""})
        EXPECT_FALSE(StoredColor::fromText(bad).has_value()) << bad;
}

TEST(AnnotateActions, CommandsRunOnlyWhileTheirOwnerLives) {
    // The callbacks capture this list by reference, so it is declared first and outlives them.
    QStringList ran;
    AnnotateActions actions;
    actions.copy = [&] { ran << "copy"; };
    actions.save = [&] { ran << "save"; };
    actions.saveAs = [&] { ran << "saveAs"; };
    actions.pin = [&] { ran << "pin"; };
    actions.ocr = [&] { ran << "ocr"; };
    actions.applyCrop = [&] { ran << "applyCrop"; };
    actions.saveProject = [&] { ran << "saveProject"; };
    actions.focusCanvas = [&] { ran << "focusCanvas"; };
    actions.describe = [&] { ran << "describe"; };
    actions.ask = [&] { ran << "ask"; };
    actions.translateText = [&] { ran << "translateText"; };
    actions.intelligenceAvailable = [] { return true; };
    actions.drag = [] {
        auto data = std::make_unique<QMimeData>();
        data->setText("image");
        return data;
    };
    auto owner = std::make_unique<QObject>();
    const AnnotateActions guarded = AnnotateActions::guardedBy(owner.get(), actions);
    const auto runAll = [&] {
        // Takes pointers to the members, so the guarded functions themselves are called, in the
        // order the list below expects.
        for (const auto* command :
             {&guarded.copy, &guarded.save, &guarded.saveAs, &guarded.pin, &guarded.ocr,
              &guarded.applyCrop, &guarded.saveProject, &guarded.focusCanvas, &guarded.describe,
              &guarded.ask, &guarded.translateText})
            (*command)();
    };

    runAll();
    EXPECT_EQ(ran, QStringList({"copy", "save", "saveAs", "pin", "ocr", "applyCrop", "saveProject",
                                "focusCanvas", "describe", "ask", "translateText"}));
    EXPECT_EQ(guarded.drag()->text(), "image");
    EXPECT_TRUE(guarded.intelligenceAvailable());

    // Destroys the owner while the guarded copy is still held, as when a window closes before a
    // late callback arrives. The original callbacks still exist, so only the guard can keep them
    // from running.
    owner.reset();
    ran.clear();
    runAll();
    EXPECT_TRUE(ran.isEmpty());
    const auto empty = guarded.drag();
    // The drag still returns an object without any formats, so a caller can use the result without
    // checking for null.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->formats().isEmpty());
    EXPECT_FALSE(guarded.intelligenceAvailable());

    // Commands the window did not set do nothing rather than throw.
    QObject other;
    // An empty std::function throws std::bad_function_call when called. The owner is alive here,
    // so the guard must also check whether a command was set.
    const AnnotateActions bare = AnnotateActions::guardedBy(&other, {});
    bare.copy();
    bare.describe();
    EXPECT_NE(bare.drag(), nullptr);
    EXPECT_FALSE(bare.intelligenceAvailable());
}
