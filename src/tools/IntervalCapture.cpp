#include "tools/IntervalCapture.h"

#include "core/StandIn.h"

IntervalCapture& IntervalCapture::shared() {
    static IntervalCapture capture;
    return capture;
}

void IntervalCapture::start() {
    StandIn::called("IntervalCapture.start");
}
