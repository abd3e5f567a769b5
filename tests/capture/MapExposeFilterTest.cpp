// The overlay's filter drops only the Expose events that a watched window's own map caused.
#include "platform/overlay/MapExposeFilter.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr quint32 overlay = 0x400001;
constexpr quint32 other = 0x400002;

xcb_map_notify_event_t mapNotify(quint32 window, uint16_t sequence) {
    xcb_map_notify_event_t e{};
    e.response_type = XCB_MAP_NOTIFY;
    e.sequence = sequence;
    e.event = window;
    e.window = window;
    return e;
}

xcb_expose_event_t expose(quint32 window, uint16_t sequence, uint16_t count, bool sent = false) {
    xcb_expose_event_t e{};
    e.response_type = uint8_t(XCB_EXPOSE | (sent ? 0x80 : 0));
    e.sequence = sequence;
    e.window = window;
    e.width = 100;
    e.height = 100;
    e.count = count;
    return e;
}

template <typename Event> bool dropped(MapExposeFilter& filter, Event event) {
    return filter.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
}

TEST(MapExposeFilterTest, DropsTheExposeSeriesOfTheMapOnly) {
    MapExposeFilter filter;
    filter.watch(overlay);
    filter.watch(other);
    // Before any map nothing is dropped.
    EXPECT_FALSE(dropped(filter, expose(overlay, 10, 0)));

    EXPECT_FALSE(dropped(filter, mapNotify(overlay, 20))); // Qt exposes the whole window here
    struct Case {
        const char* what;
        xcb_expose_event_t event;
        bool dropped;
    };
    const Case cases[] = {
        {"another client's sent event", expose(overlay, 20, 1, true), false},
        {"another watched window", expose(other, 20, 0), false},
        {"first of the map's series", expose(overlay, 20, 1), true},
        {"last of the map's series", expose(overlay, 20, 0), true},
        {"a later series with the same sequence", expose(overlay, 20, 0), false},
        {"a later series", expose(overlay, 21, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropped(filter, c.event), c.dropped) << c.what;

    // Each new map drops its own series again; a forgotten window never.
    EXPECT_FALSE(dropped(filter, mapNotify(overlay, 30)));
    EXPECT_TRUE(dropped(filter, expose(overlay, 30, 0)));
    EXPECT_FALSE(dropped(filter, mapNotify(overlay, 40)));
    filter.forget(overlay);
    EXPECT_FALSE(dropped(filter, expose(overlay, 40, 0)));
    // Unwatched windows and other event types pass.
    EXPECT_FALSE(dropped(filter, mapNotify(0x500000, 50)));
    EXPECT_FALSE(dropped(filter, expose(0x500000, 50, 0)));
    int notAnXcbEvent = 0;
    EXPECT_FALSE(filter.nativeEventFilter("some_other_event_t", &notAnXcbEvent, nullptr));
}

} // namespace
