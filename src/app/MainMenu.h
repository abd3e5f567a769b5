#pragma once

// The application menu. Linux has no global menu bar: each top-level window gets its own
// QMenuBar from one builder.
// TODO(app): the menu builder replaces this minimal form.
namespace MainMenu {
// Installs the builder used by every top-level window.
void install();
} // namespace MainMenu
