#include "tools/ColorPickerTool.h"

#include "core/StandIn.h"

namespace ColorPickerTool {

void pick() {
    StandIn::called("ColorPickerTool.pick");
}

} // namespace ColorPickerTool
