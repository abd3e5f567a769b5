#pragma once

// The window that records the screen of a connected phone or tablet.
// TODO(recording): the device window replaces this stand-in, which only records the call.
namespace DeviceRecorderController {
// Opens the single window (or brings it forward) and starts looking for devices.
void show();
} // namespace DeviceRecorderController
