#pragma once

#include <QString>

// The Studio editor windows.
// TODO(studio): the Studio window replaces this stand-in, which only records the call.
namespace StudioWindowController {
// Asks for a video, copies it into the library and opens it in a new Studio window.
void openVideoFromDisk();
// Brings the Studio window on `source` to the front, or opens the video in a new one.
void open(const QString& source);
} // namespace StudioWindowController
