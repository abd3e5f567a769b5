#pragma once

// The library window.
// TODO(library): the library window replaces this stand-in, which only records the call.
namespace HistoryWindowController {
// Opens the single library window or brings it forward.
void show();
} // namespace HistoryWindowController
