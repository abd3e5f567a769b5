/*
 * Turns a requested area in points into the device pixels to grab and the size of the recorded
 * frames. The request is clipped, widened to whole points and checked for size before either is
 * computed, so both come from the same area and differ only in scale.
 */
#include "capture/core/RecordingArea.h"

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureService.h"
#include "platform/capture/ScreenSource.h"

#include <cmath>

namespace {
// Narrower or lower than this (points) is not an area worth recording.
constexpr double minimumSide = 16;

int even(double value) {
    return int(std::round(value)) & ~1;
}
} // namespace

RecordingArea RecordingArea::resolve(const QList<DisplayInfo>& displays, DisplayID displayID,
                                     const std::optional<QRectF>& rect, double scale, bool retina) {
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& candidate : displays)
        if (candidate.id == displayID)
            display = &candidate;
    if (!display)
        throw CaptureError(CaptureError::Code::displayNotFound);
    // Written as a negation so that NaN falls back to 1 along with zero and negative scales; the
    // divisions below need a positive value.
    if (!(scale > 0))
        scale = 1;
    const QRectF bounds(0, 0, display->geometry.width() / scale,
                        display->geometry.height() / scale);
    QRectF wanted = rect.value_or(bounds).intersected(bounds);
    // Whole points: the origin down, the far edge up.
    if (!wanted.isEmpty()) {
        // With x 10.4 and width 100.3, the edges 10.4 and 110.7 become 10 and 111. Rounding up can
        // pass the edge of a display that is no whole number of points wide, such as 1366 pixels
        // at scale 1.5, hence the second clip.
        const double left = std::floor(wanted.left()), top = std::floor(wanted.top());
        wanted =
            QRectF(left, top, std::ceil(wanted.right()) - left, std::ceil(wanted.bottom()) - top)
                .intersected(bounds);
    }
    if (wanted.isEmpty() || wanted.width() < minimumSide || wanted.height() < minimumSide)
        throw CaptureError(CaptureError::Code::emptySelection);

    RecordingArea area;
    area.grab = CaptureService::deviceArea(wanted, display->geometry, scale);
    area.grab.setSize(QSize(area.grab.width() & ~1, area.grab.height() & ~1));
    const double frameScale = retina ? scale : 1.0;
    area.pixelSize = QSize(even(wanted.width() * frameScale), even(wanted.height() * frameScale));
    return area;
}
