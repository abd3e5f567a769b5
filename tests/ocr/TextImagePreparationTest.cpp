#include "platform/ocr/TextImagePreparation.h"
#include "support/RecognitionFixtures.h"

#include <gtest/gtest.h>

using namespace RecognitionFixtures;

TEST(TextImagePreparation, InvertsDarkBackgroundsAndUpscalesSmallText) {
    QImage dark = canvas(QSize(300, 60), QColor("#202020"));
    drawText(dark, {"small light text"}, QPoint(5, 5), 9, Qt::white);
    const PreparedTextImage prepared = TextImagePreparation::prepare(dark, true);
    EXPECT_TRUE(prepared.inverted);
    EXPECT_GE(prepared.scale, 2.0);
    EXPECT_EQ(prepared.grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(prepared.grey.width(), qRound(300 * prepared.scale));
    EXPECT_GT(prepared.grey.pixelColor(2, 2).lightness(), 200); // background now light

    QImage large = canvas(QSize(300, 80));
    drawText(large, {"Large"}, QPoint(5, 5), 48);
    const PreparedTextImage plain = TextImagePreparation::prepare(large, true);
    EXPECT_FALSE(plain.inverted);
    EXPECT_EQ(plain.scale, 1.0);

    EXPECT_EQ(TextImagePreparation::prepare(dark, false).scale, 1.0);
}

TEST(TextImagePreparation, BandsAreCutOnlyThroughBlankRows) {
    QImage page = canvas(QSize(400, 1000));
    QStringList lines;
    for (int i = 0; i < 25; ++i)
        lines << QString("Line %1 of the page").arg(i);
    drawText(page, lines, QPoint(10, 0), 20);
    const PreparedTextImage prepared = TextImagePreparation::prepare(page, false);

    const QList<QRect> bands = prepared.bands(3, 200);
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands.front().top(), 0);
    EXPECT_EQ(bands.back().bottom(), 999);
    for (qsizetype i = 1; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].top(), bands[i - 1].bottom() + 1);
        EXPECT_TRUE(prepared.blankRows[bands[i].top()]);
    }
    // A short image is one band.
    EXPECT_EQ(prepared.bands(3, 800).size(), 1);
}
