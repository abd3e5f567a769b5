#pragma once

#include "util/ScreenImage.h"

// Pinned floating images.
// TODO(pin): the pin panels replace this stand-in, which only records the calls.
namespace PinController {
// Whether any open pin is locked (ignores the mouse).
bool anyLocked();
// Pins the image centred on the screen under the pointer.
void pin(const ScreenImage& image);
// Lets every locked pin take the mouse again.
void unlockAll();
} // namespace PinController
