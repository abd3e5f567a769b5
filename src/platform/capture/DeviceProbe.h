#pragma once

// Read-only checks of what the machine offers; none of them asks the user for anything.
namespace DeviceProbe {
// A PulseAudio source other than a sink's monitor exists.
bool microphoneAvailable();
// A V4L2 device that opens for reading and can capture video.
bool cameraAvailable();
// The X server offers XTEST (synthetic input).
bool syntheticInputAvailable();
} // namespace DeviceProbe
