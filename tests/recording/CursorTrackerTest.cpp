/*
 * Checks how pointer samples, clicks and key times become a track that is relative to a region and
 * to the start of a video. One test drives a live tracker through a fake pointer source; the
 * others build a CursorTrack by hand and pass it to the static conversions, so that the expected
 * values are plain arithmetic. Samples are kept from half a second before the start, while clicks
 * and keys before the start are dropped.
 */
#include "recording/core/CursorTracker.h"

#include <gtest/gtest.h>

namespace {

// A pointer tracker the test drives by hand.
class FakePointer : public PointerTracker {
public:
    Handlers* handlers = nullptr;
    bool stopped = false;
    bool start(Handlers h, double) override {
        stored = std::move(h);
        // Stays null until start() has run, so a test can tell from it whether the tracker began
        // listening.
        handlers = &stored;
        return true;
    }
    void stop() override { stopped = true; }

private:
    Handlers stored;
};

} // namespace

TEST(CursorTracker, NormalisesPositionsToTheRegion) {
    auto fake = std::make_unique<FakePointer>();
    // Taken before the move: the tracker owns the fake afterwards, and this pointer is good only
    // while the tracker lives.
    FakePointer* pointer = fake.get();
    CursorTracker tracker(QRectF(100, 200, 400, 100), true, std::move(fake));
    ASSERT_TRUE(pointer->handlers);
    const double s = tracker.startTime();
    pointer->handlers->sample(s + 0.1, QPoint(300, 250));
    // Gives x = (50 − 100) / 400 = −0.125 and y = (150 − 200) / 100 = −0.5: positions outside are
    // kept, not clamped to the edge.
    pointer->handlers->sample(s + 0.2, QPoint(50, 150)); // left of and above the region
    pointer->handlers->click(s + 0.3, QPoint(500, 300));
    const CursorTrack track = tracker.finish(std::optional<double>(s));
    EXPECT_TRUE(pointer->stopped);
    EXPECT_TRUE(track.cursorHidden);
    ASSERT_EQ(track.samples.size(), 2);
    EXPECT_NEAR(track.samples[0].x, 0.5, 1e-9);
    EXPECT_NEAR(track.samples[0].y, 0.5, 1e-9);
    EXPECT_LT(track.samples[1].x, 0);
    EXPECT_LT(track.samples[1].y, 0);
    ASSERT_EQ(track.clicks.size(), 1);
    EXPECT_NEAR(track.clicks[0].x, 1.0, 1e-9);
    EXPECT_NEAR(track.clicks[0].y, 1.0, 1e-9);
    EXPECT_EQ(track.keys, std::nullopt);
}

TEST(CursorTracker, FinishFromAVideoStartTwoSecondsIn) {
    CursorTrack host;
    host.region = QRectF(0, 0, 10, 10);
    for (double t : {0.0, 1.0, 1.5, 1.6, 2.5})
        host.samples.append({t, 0.5, 0.5});
    host.clicks = {{1.9, 0.1, 0.1}, {2.1, 0.2, 0.2}};
    const CursorTrack track = CursorTracker::fromOrigin(host, 2.0);
    QList<double> times;
    for (const auto& s : track.samples)
        times.append(s.t);
    ASSERT_EQ(times.size(), 3); // 1.5 gives −0.5 exactly: kept; earlier ones go
    EXPECT_NEAR(times[0], -0.5, 1e-9);
    EXPECT_NEAR(times[1], -0.4, 1e-9);
    EXPECT_NEAR(times[2], 0.5, 1e-9);
    ASSERT_EQ(track.clicks.size(), 1);
    EXPECT_NEAR(track.clicks[0].t, 0.1, 1e-9);
}

TEST(CursorTracker, KeysAbsentOrEmpty) {
    CursorTrack host;
    host.region = QRectF(0, 0, 10, 10);
    EXPECT_EQ(CursorTracker::fromOrigin(host, 5).keys, std::nullopt);
    host.keys = QList<double>{1.0, 4.9};
    // Both keys lie before the origin. Recorded keys that are all dropped leave an empty list,
    // which is distinct from no keys having been recorded.
    EXPECT_EQ(CursorTracker::fromOrigin(host, 5).keys, QList<double>());
    host.keys = QList<double>{1.0, 6.0};
    EXPECT_EQ(CursorTracker::fromOrigin(host, 5).keys, QList<double>{1.0});
}

TEST(CursorTracker, FinishThroughTheRecordersMappingDropsPauses) {
    CursorTrack host;
    host.region = QRectF(0, 0, 10, 10);
    host.samples = {{99.7, 0, 0}, {105, 0, 0}, {115, 0, 0}, {122, 0, 0}};
    host.clicks = {{99.8, 0, 0}, {115, 0, 0}, {122, 0, 0}};
    host.keys = QList<double>{99.9, 121};
    // Segments [100, 110] and [120, open], 10 and 5 seconds long.
    const auto map = [](double h) -> std::optional<double> {
        if (h >= 99.5 && h <= 110)
            return std::max(-0.5, h - 100);
        // The second segment continues at 10, where the first one ended: 122 maps to 12, and
        // anything after 125 stays at 15.
        if (h >= 119.5)
            return 10 + std::min(5.0, std::max(-0.5, h - 120));
        return std::nullopt;
    };
    const CursorTrack track = CursorTracker::throughMapping(host, map);
    ASSERT_EQ(track.samples.size(), 3);
    EXPECT_NEAR(track.samples[0].t, -0.3, 1e-9);
    EXPECT_NEAR(track.samples[2].t, 12, 1e-9);
    ASSERT_EQ(track.clicks.size(), 1); // −0.2 and the pause are dropped
    EXPECT_NEAR(track.clicks[0].t, 12, 1e-9);
    EXPECT_EQ(track.keys, QList<double>{11.0});
}

TEST(CursorTracker, RootPixelsBecomeGlobalPoints) {
    const QList<CursorTracker::ScreenMap> screens = {
        {QRect(0, 0, 2560, 1600), QRectF(0, 0, 1280, 800)},
        {QRect(2560, 0, 1920, 1080), QRectF(2560, 0, 1920, 1080)},
    };
    // The first screen has 2560 pixels across 1280 points, so coordinates are halved. The second
    // maps one to one, and without screens the position passes through unchanged.
    EXPECT_EQ(CursorTracker::toGlobal(QPoint(1000, 500), screens), QPointF(500, 250));
    EXPECT_EQ(CursorTracker::toGlobal(QPoint(2600, 40), screens), QPointF(2600, 40));
    EXPECT_EQ(CursorTracker::toGlobal(QPoint(7, 9), {}), QPointF(7, 9));
}
