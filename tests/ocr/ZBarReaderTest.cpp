/*
 * Runs raw payloads through `ZBarReader::textOf`: tabs and line breaks count as text, valid UTF-8
 * is read as such, other bytes are read as ISO 8859-1, and payloads with other control characters
 * give `nullopt`.
 */
#include "platform/ocr/ZBarReader.h"

#include <gtest/gtest.h>

TEST(ZBarReader, TellsTextPayloadsFromBinaryData) {
    struct Case {
        QByteArray payload;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"hello-qr", QString("hello-qr")},
        {"line one\r\nline two\tend", QString("line one\r\nline two\tend")},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")}, // UTF-8
        {"caf\xe9", QString::fromUtf8("caf\xc3\xa9")},     // ISO 8859-1
        {QByteArray("\x00\x01\x02", 3), std::nullopt},     // C0 controls
        {"\x89PNG\r\n\x1a\n", std::nullopt},               // a binary file header
        {"\xff\xfe\x80\x81", std::nullopt},                // C1 controls as Latin-1
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZBarReader::textOf(c.payload), c.text) << c.payload.toHex().constData();
}
