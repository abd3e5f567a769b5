#pragma once

#include <QImage>
#include <QStringList>
#include <optional>

// The application icon maker mode ("--make-icon <folder> [<palette>]"): writes the ten files
// of AppIcon.iconset and the contact sheet logo-options.png into the folder.
namespace IconMaker {
std::optional<int> runIfRequested(const QStringList& args);
// 900 × 430 pixels: the three palettes side by side and the tray icon on light and dark
// panels.
QImage contactSheet();
} // namespace IconMaker
