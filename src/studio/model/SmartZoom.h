#pragma once

#include "recording/core/CursorTrack.h"
#include "studio/model/ZoomSegment.h"

#include <QList>

// Automatic zoom: the recording's clicks become zoom segments that start a little before
// each click and hold for two seconds after it.
namespace SmartZoom {

// The zoom segments of `clicks` (any order) in a recording of `duration` seconds, each of
// `scale`, following the pointer and focused on its first click. A zoom starts 0.8 s before
// its click (not before 0) and lasts until 2 s after it (not past the end); a click whose
// zoom would start no later than 1 s after the previous zoom's end extends that zoom; zooms
// shorter than 1 s are left out. Clicks outside 0 … duration are skipped. New ids each call.
QList<ZoomSegment> segments(const QList<CursorTrack::Click>& clicks, double duration, double scale);

} // namespace SmartZoom
