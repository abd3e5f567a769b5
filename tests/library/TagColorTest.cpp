#include "library/TagColor.h"
#include "library/LibraryScope.h"

#include <gtest/gtest.h>

TEST(TagColor, HashAndPaletteEntry) {
    const struct {
        QString tag;
        quint32 hash;
        quint32 rgb;
    } table[] = {
        {"", 0, 0xFF8A65},
        {"a", 97, 0x2ED0FF},
        {"work", 2886, 0x4CC38A},
        {"Work", 239, 0x9A86FF},
        {"ab", (97 * 31 + 98) % 10007, 0}, // hash only
    };
    for (const auto& row : table) {
        EXPECT_EQ(TagColor::hex(row.tag), row.hash) << row.tag.toStdString();
        EXPECT_LT(TagColor::hex(row.tag), 10007u);
        if (row.rgb) {
            EXPECT_EQ(TagColor::color(row.tag).rgb() & 0xFFFFFF, row.rgb) << row.tag.toStdString();
        }
    }
}

TEST(TagColor, ExactTextNoFolding) {
    // Composed é against e + combining acute, and a character beyond the BMP as one scalar.
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    EXPECT_NE(TagColor::hex(composed), TagColor::hex(decomposed));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(TagColor::hex(emoji), 0x1F600u % 10007);
    // The sidebar's tag scope uses the same colour as the chips.
    EXPECT_EQ(LibraryScope::tag("work").color(), TagColor::color("work"));
}
