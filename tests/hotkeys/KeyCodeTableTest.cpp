/*
 * Checks that key codes and the X keys of a US layout map to each other one to one, and that X
 * keysym names lead to the same key codes.
 */
#include "platform/hotkeys/KeyCodeTable.h"
#include "platform/hotkeys/KeyboardLayout.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(KeyCodeTableTest, EveryKeyCodeFindsItsOwnKeyOnAUSLayout) {
    auto us = KeyboardLayout::fromNames("us");
    ASSERT_TRUE(us);
    QSet<quint32> keys;
    int codes = 0;
    for (quint32 code = 0; code < 128; ++code) {
        if (!KeyCodeTable::keysym(code))
            continue;
        ++codes;
        const std::optional<quint32> key = us->xKeyCode(code);
        EXPECT_TRUE(key) << code;
        if (!key)
            continue;
        // Two codes on one X key could not both come back from virtualKeyCode(), so uniqueness
        // goes with the round trip below.
        EXPECT_FALSE(keys.contains(*key)) << "two codes share X key " << *key;
        keys.insert(*key);
        EXPECT_EQ(us->virtualKeyCode(*key), code);
    }
    EXPECT_GT(codes, 90);
    // Standard X keycodes: the 4 key is 13, Print 107, Return 36.
    EXPECT_EQ(us->xKeyCode(21), 13u);
    EXPECT_EQ(us->xKeyCode(105), 107u);
    EXPECT_EQ(us->xKeyCode(36), 36u);
    EXPECT_EQ(us->xKeyCode(64), 195u); // F17, by its key number
    EXPECT_EQ(us->xKeyCode(10), std::nullopt);
}

TEST(KeyCodeTableTest, KeysymNamesFindTheirKeyCodes) {
    // An empty code means that the name is a real keysym without a key in the table, as for
    // XF86Calculator. An unknown name already fails in keysymFromName(). Both "a" and "A" lead to
    // code 0.
    const struct {
        const char* name;
        std::optional<quint32> code;
    } cases[] = {{"Print", 105}, {"a", 0},     {"A", 0},       {"4", 21},
                 {"space", 49},  {"F12", 111}, {"Return", 36}, {"XF86Calculator", std::nullopt}};
    for (const auto& c : cases) {
        const std::optional<quint32> sym = KeyCodeTable::keysymFromName(c.name);
        ASSERT_TRUE(sym) << c.name;
        EXPECT_EQ(KeyCodeTable::virtualKeyCode(*sym), c.code) << c.name;
    }
    EXPECT_EQ(KeyCodeTable::keysymFromName("NoSuchKey"), std::nullopt);
}
