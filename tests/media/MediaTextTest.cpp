/*
 * Pins the values that media export puts in its texts, GIF timing, picture sizes and error
 * messages, mostly with tables of inputs and expected results. The tests share no state, so their
 * order does not matter. The table loops use EXPECT and print the input, so one wrong row does not
 * hide the others.
 */
#include "export/MediaExport.h"
#include "export/RecorderError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

// Rounding comes before the split into minutes and seconds, so 59.5 reads 1:00, not 0:60. Minutes
// do not carry into hours: 3725 s is 62 × 60 + 5. Negative, NaN and infinite lengths read 0:00.
TEST(MediaExportText, DurationRoundsHalvesAwayFromZero) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},  {0.49, "0:00"},  {0.5, "0:01"}, {59.49, "0:59"},        {59.5, "1:00"},
        {65, "1:05"}, {3725, "62:05"}, {-3, "0:00"},  {std::nan(""), "0:00"}, {INFINITY, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(MediaExport::durationString(c.seconds), c.text) << c.seconds;
}

// KB has no decimals, MB at most one, GB at most two, without trailing zeros. 999999 would round
// to 1000 KB, so it must move up to 1 MB.
TEST(MediaExportText, ByteCountsInDecimalUnits) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},       {1, "1 byte"},           {999, "999 bytes"},
        {1000, "1 KB"},       {1499, "1 KB"},          {1500, "2 KB"},
        {54896, "55 KB"},     {999499, "999 KB"},      {999999, "1 MB"},
        {1234567, "1.2 MB"},  {1000000, "1 MB"},       {123456789, "123.5 MB"},
        {1000000000, "1 GB"}, {1234567890, "1.23 GB"}, {2500000000000, "2.5 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaExport::byteCountString(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(MediaExport::fileSizeString("/nonexistent/file.mp4"), "0 bytes");
}

TEST(MediaExportText, GifDelaysFollowTheFrameRate) {
    EXPECT_EQ(MediaExport::gifDelays(4, 10), (std::vector<int>{10, 10, 10, 10}));
    // A frame lasts 6.67 hundredths here. The running total rounds to 7, 13, 20, 27, 33, 40, and
    // the delays are its steps.
    EXPECT_EQ(MediaExport::gifDelays(6, 15), (std::vector<int>{7, 6, 7, 7, 6, 7}));
    EXPECT_EQ(MediaExport::gifDelays(6, 30), (std::vector<int>{3, 4, 3, 3, 4, 3}));
    EXPECT_EQ(MediaExport::gifDelays(3, 50), (std::vector<int>{2, 2, 2}));
    // Over a whole second the delays add up to exactly 100 hundredths.
    for (int fps : {7, 10, 12, 15, 24, 25, 30, 50}) {
        const auto delays = MediaExport::gifDelays(fps * 3, fps);
        // Rounding each delay by itself would drift: at 7 fps, 21 delays of 14 make only 294.
        EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 300) << fps;
    }
}

TEST(MediaExportText, GifFrameCountsAndSizes) {
    EXPECT_EQ(MediaExport::gifFrameCount(3.0, 10), 30);
    EXPECT_EQ(MediaExport::gifFrameCount(0.05, 10), 1); // lengths count as at least 0.1 s
    EXPECT_EQ(MediaExport::gifFrameCount(0.0, 15), 1);
    EXPECT_EQ(MediaExport::gifFrameCount(4.0, 15), 60);
    EXPECT_EQ(MediaExport::gifSize({1920, 1080}, 800), QSize(800, 450));
    EXPECT_EQ(MediaExport::gifSize({1920, 1080}, 0), QSize(1920, 1080));
    EXPECT_EQ(MediaExport::gifSize({640, 360}, 800), QSize(640, 360)); // never enlarged
    // The limit applies to the width even in a tall picture: 320 × 1920 / 1080 = 568.9, so 569.
    EXPECT_EQ(MediaExport::gifSize({1080, 1920}, 320), QSize(320, 569));
}

// The box turns with a portrait picture. 2560x1600 is bound by its height: 720 / 1600 = 0.45, and
// 2560 × 0.45 = 1152. Odd sides drop to even ones, even at original quality.
TEST(MediaExportText, Mp4SizesFitTheQualityBox) {
    using Q = MP4Quality;
    const struct {
        QSize display;
        Q quality;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, Q::p720, {1280, 720}},   {{1920, 1080}, Q::p1080, {1920, 1080}},
        {{3840, 2160}, Q::p1080, {1920, 1080}}, {{640, 360}, Q::p720, {640, 360}},
        {{1080, 1920}, Q::p720, {720, 1280}},   {{2560, 1600}, Q::p720, {1152, 720}},
        {{641, 361}, Q::original, {640, 360}},  {{1920, 1080}, Q::original, {1920, 1080}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaExport::mp4Size(c.display, c.quality), c.expected)
            << c.display.width() << "x" << c.display.height() << " "
            << label(c.quality).toStdString();
}

TEST(MediaExportText, QualityRawValuesAndLabels) {
    for (MP4Quality q : allMP4Qualities)
        EXPECT_EQ(mp4QualityFromString(toString(q)), q);
    EXPECT_EQ(mp4QualityFromString("720p"), std::nullopt);
    EXPECT_EQ(mp4QualityFromString("P720"), std::nullopt);
    EXPECT_EQ(label(MP4Quality::p1080), "1080p");
    EXPECT_EQ(label(MP4Quality::original), "Original");
}

TEST(RecorderErrorTest, Messages) {
    EXPECT_EQ(RecorderError::unsupported("GIF encoding failed.").message(), "GIF encoding failed.");
    EXPECT_EQ(RecorderError::alreadyRunning().message(), "A recording is already running.");
    EXPECT_EQ(RecorderError::notRunning().message(), "No recording is running.");
    EXPECT_STREQ(RecorderError::notRunning().what(), "No recording is running.");
}
