// Where a recording reads the screen and how large its frames are: clipping, whole points,
// even sizes, Retina on and off.
#include "capture/core/RecordingArea.h"
#include "capture/core/CaptureError.h"
#include "platform/capture/ScreenSource.h"

#include <gtest/gtest.h>

namespace {

// UHD starts where HD ends, so a grab that left out the display's origin would show up as x 0
// instead of 1920.
const QList<DisplayInfo> displays{{DisplayID(7), "HD", QRect(0, 0, 1920, 1080)},
                                  {DisplayID(8), "UHD", QRect(1920, 0, 3840, 2160)}};

// The rect is in points from the display's own corner, and none means the whole display. The grab
// is in screen pixels, and pixels is the size of the finished frame.
struct AreaCase {
    const char* name;
    DisplayID display;
    std::optional<QRectF> rect;
    double scale;
    bool retina;
    QRect grab;
    QSize pixels;
};

} // namespace

TEST(RecordingArea, ResolvesGrabAndFrameSize) {
    // At 2x, 301 × 200 points are grabbed as 602 × 400 pixels. Without Retina the frame goes back
    // to 301 × 200 and then down to the even 300 × 200, while the grab stays as it was.
    const AreaCase cases[] = {
        {"odd sizes go down to even", DisplayID(7), QRectF(100, 100, 641, 481), 1, true,
         QRect(100, 100, 640, 480), QSize(640, 480)},
        {"sticking out is clipped", DisplayID(7), QRectF(1900, 1000, 100, 100), 1, true,
         QRect(1900, 1000, 20, 80), QSize(20, 80)},
        {"fractions become whole points", DisplayID(7), QRectF(10.5, 10.5, 100.2, 50), 1, true,
         QRect(10, 10, 100, 50), QSize(100, 50)},
        {"2x with Retina", DisplayID(8), QRectF(0, 0, 301, 200), 2, true, QRect(1920, 0, 602, 400),
         QSize(602, 400)},
        {"2x without Retina", DisplayID(8), QRectF(0, 0, 301, 200), 2, false,
         QRect(1920, 0, 602, 400), QSize(300, 200)},
        {"whole display", DisplayID(8), std::nullopt, 2, true, QRect(1920, 0, 3840, 2160),
         QSize(3840, 2160)},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingArea area =
            RecordingArea::resolve(displays, c.display, c.rect, c.scale, c.retina);
        EXPECT_EQ(area.grab, c.grab);
        EXPECT_EQ(area.pixelSize, c.pixels);
    }
}

TEST(RecordingArea, RefusesTinyAreasAndUnknownDisplays) {
    // Turns the exception into a value, so nullopt means the area was accepted.
    const auto code = [](DisplayID display, QRectF rect) {
        try {
            RecordingArea::resolve(displays, display, rect, 1, true);
        } catch (const CaptureError& error) {
            return std::optional(error.code());
        }
        return std::optional<CaptureError::Code>();
    };
    // 15 points wide once clipped to the display.
    EXPECT_EQ(code(DisplayID(7), QRectF(1905, 0, 100, 100)), CaptureError::Code::emptySelection);
    EXPECT_EQ(code(DisplayID(7), QRectF(0, 0, 100, 15)), CaptureError::Code::emptySelection);
    // x 5000 lies beyond this display's 1920 points, so clipping leaves nothing.
    EXPECT_EQ(code(DisplayID(7), QRectF(5000, 0, 100, 100)), CaptureError::Code::emptySelection);
    // With 15 refused above, this fixes 16 points as the smallest side accepted.
    EXPECT_EQ(code(DisplayID(7), QRectF(0, 0, 16, 16)), std::nullopt);
    EXPECT_EQ(code(DisplayID(99), QRectF(0, 0, 100, 100)), CaptureError::Code::displayNotFound);
}
