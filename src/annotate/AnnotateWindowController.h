#pragma once

// The annotation editor windows.
// TODO(annotate): the editor window replaces this stand-in, which only records the call.
namespace AnnotateWindowController {
// Asks for an image or project file and opens it in a new editor window.
void openFromFile();
} // namespace AnnotateWindowController
