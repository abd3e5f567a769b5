#include "tools/IntervalCapture.h"

IntervalCapture& IntervalCapture::shared() {
    static IntervalCapture capture;
    return capture;
}
