/*
 * Checks how clicks in a recording are turned into zoom segments: their times, how close ones
 * merge, and which click sets the focus. Most results are compared as one line of text made by
 * `described`; focus, flags and ids are checked on the segments themselves.
 */
#include "studio/model/SmartZoom.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Click = CursorTrack::Click;

// Rounding to one decimal hides floating-point noise, and no segments give an empty string.
QString described(const QList<ZoomSegment>& segments) {
    QStringList parts;
    for (const ZoomSegment& s : segments)
        parts.append(QString::asprintf("%.1f-%.1fs x%.1f", s.start, s.end, s.scale));
    return parts.join(", ");
}

QList<Click> at(std::initializer_list<double> times) {
    QList<Click> clicks;
    for (double t : times)
        clicks.append({t, 0.25, 0.75});
    return clicks;
}

} // namespace

TEST(SmartZoom, ClicksBecomeZooms) {
    const struct {
        const char* what;
        QList<Click> clicks;
        double duration;
        const char* zooms;
    } cases[] = {
        {"no clicks", {}, 10, ""},
        {"clicks outside the recording", at({-0.1, 10.5, std::nan("")}), 10, ""},
        {"one click", at({0.3}), 10, "0.0-2.3s x1.8"},
        {"close clicks share a zoom", at({1, 3.5}), 10, "0.2-5.5s x1.8"},
        {"exactly 1 s apart: merged", at({1, 4.8}), 10, "0.2-6.8s x1.8"},
        {"just over 1 s apart: two", at({1, 4.9}), 10, "0.2-3.0s x1.8, 4.1-6.9s x1.8"},
        {"any order", at({4.9, 1}), 10, "0.2-3.0s x1.8, 4.1-6.9s x1.8"},
        {"near the end, kept", at({9.5}), 10, "8.7-10.0s x1.8"},
        {"near the end, too short", at({9.9}), 10, ""},
        {"zero duration", at({0}), 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(SmartZoom::segments(c.clicks, c.duration, 1.8)), c.zooms) << c.what;
}

TEST(SmartZoom, SegmentsFollowFromTheFirstClick) {
    // The second click's zoom would start at 2.7, before the first ends at 3.0, so both share one
    // segment focused on the first click.
    const QList<Click> clicks = {{1, 0.1, 0.2}, {3.5, 0.9, 0.8}};
    const QList<ZoomSegment> first = SmartZoom::segments(clicks, 10, 2.5);
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].follow);
    EXPECT_EQ(first[0].focusX, 0.1);
    EXPECT_EQ(first[0].focusY, 0.2);
    EXPECT_EQ(first[0].scale, 2.5);
    EXPECT_FALSE(first[0].loupe);

    // Each run gives new ids, so the id is copied over before comparing the rest.
    ZoomSegment again = SmartZoom::segments(clicks, 10, 2.5)[0];
    EXPECT_NE(again.id, first[0].id);
    again.id = first[0].id;
    EXPECT_EQ(again, first[0]);
}

// The line the Studio self-check prints for its synthetic track.
TEST(SmartZoom, SelfCheckLine) {
    // The start is 1.1 - 0.8 = 0.3; the last click would end at 5.2 and is held to the 4 s
    // duration.
    const QList<Click> clicks = {{1.1, 0.55, 0.39}, {1.5, 0.68, 0.42}, {3.2, 0.42, 0.61}};
    EXPECT_EQ("zooms: " + described(SmartZoom::segments(clicks, 4, 2)), "zooms: 0.3-4.0s x2.0");
}
