#include "tools/ColorPickerTool.h"

#include "app/StandIn.h"

namespace ColorPickerTool {

void pick() {
    StandIn::called("ColorPickerTool.pick");
}

} // namespace ColorPickerTool
