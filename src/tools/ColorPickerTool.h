#pragma once

// Picks a colour from the screen and copies it as text.
// TODO(tools): the colour sampler replaces this stand-in, which only records the call.
namespace ColorPickerTool {
void pick();
} // namespace ColorPickerTool
