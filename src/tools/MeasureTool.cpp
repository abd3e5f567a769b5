#include "tools/MeasureTool.h"

#include "core/StandIn.h"

MeasureTool& MeasureTool::shared() {
    static MeasureTool tool;
    return tool;
}

void MeasureTool::start() {
    StandIn::called("MeasureTool.start");
}
