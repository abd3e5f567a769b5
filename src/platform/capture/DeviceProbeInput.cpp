// The input probes of DeviceProbe. They need only the X connection, so they stay in the
// application when the media back ends are a module of their own.
#include "platform/capture/DeviceProbe.h"

#include "platform/capture/X11Connection.h"
#include "platform/input/RawInputReader.h"

#include <xcb/xtest.h>

namespace DeviceProbe {

bool syntheticInputAvailable(const X11Connection* connection) {
    return connection && connection->extensionPresent(&xcb_test_id);
}

bool keystrokesAvailable() {
    // The same opening the readers make: XInput 2.2 with raw key presses selected on the root.
    return RawInputReader::open(RawInputReader::keys) != nullptr;
}

} // namespace DeviceProbe
