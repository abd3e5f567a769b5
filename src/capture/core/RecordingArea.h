#pragma once

#include "core/DisplayID.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

struct DisplayInfo;

// Where a screen recording reads the screen and how large its frames are.
struct RecordingArea {
    QRect grab;      // device pixels of the virtual screen, even width and height
    QSize pixelSize; // the recording's frames, even width and height

    // `rect` (points in the display's own top-left coordinates; none: the whole display)
    // made whole (origin down, far edge up to whole points) and clipped to the display.
    // Throws CaptureError displayNotFound when `displayID` is none of `displays`, and
    // emptySelection when the area is under 16 points wide or high. The grab is the area in
    // device pixels (`scale` of the display); the frames are the area at `scale` with
    // `retina` on, else one pixel per point; each size rounded with halves away from zero,
    // then made even by clearing its lowest bit.
    static RecordingArea resolve(const QList<DisplayInfo>& displays, DisplayID displayID,
                                 const std::optional<QRectF>& rect, double scale, bool retina);
};
