#pragma once

// The Studio editor windows.
// TODO(studio): the Studio window replaces this stand-in, which only records the call.
namespace StudioWindowController {
// Asks for a video, copies it into the library and opens it in a new Studio window.
void openVideoFromDisk();
} // namespace StudioWindowController
