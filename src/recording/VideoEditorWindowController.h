#pragma once

#include <QString>

// The simple trim-and-export video editor.
// TODO(recording): the editor window replaces this stand-in, which only records the call.
namespace VideoEditorWindowController {
// Brings the editor already open on `source` to the front, or opens one; `gif` exports GIFs.
void open(const QString& source, bool gif);
} // namespace VideoEditorWindowController
