/*
 * Swallows the expose events that a watched window's own mapping causes: the map notify stores its
 * sequence number, and exposes carrying that number are dropped until their series ends.
 */
#include "platform/overlay/MapExposeFilter.h"

#include <xcb/xcb.h>

namespace {
// Sequence numbers in events are unsigned 16-bit, so -1 matches no expose.
constexpr int noMap = -1;
constexpr uint8_t sentEvent = 0x80;
} // namespace

void MapExposeFilter::watch(quintptr window) {
    if (window)
        mapSequence_.insert(quint32(window), noMap);
}

void MapExposeFilter::forget(quintptr window) {
    mapSequence_.remove(quint32(window));
}

bool MapExposeFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (mapSequence_.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // This bit marks events made by SendEvent, which pass through untouched.
    if (event->response_type & sentEvent)
        return false;
    switch (event->response_type) {
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        auto it = mapSequence_.find(map->window);
        // A client listening on the parent gets the same notify with `event` naming the parent;
        // that copy is ignored.
        if (it != mapSequence_.end() && map->event == map->window)
            *it = map->sequence;
        return false; // Qt's own full expose follows from this event
    }
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        auto it = mapSequence_.find(expose->window);
        if (it == mapSequence_.end() || *it != expose->sequence)
            return false;
        // Counts 2, 1, 0 are all swallowed; after 0, later exposes pass even under the same
        // number.
        if (expose->count == 0) // the last of the map's series
            *it = noMap;
        return true;
    }
    default:
        return false;
    }
}
