#pragma once

#include <QColor>
#include <QObject>
#include <functional>
#include <optional>

// "Pick from Screen": freezes the screen under the pointer into a still, shows it full
// screen with a magnifier that follows the pointer, and reports the colour of the pixel the
// user clicks. Esc or a right click cancels. The editor's toolbar and the colour picker tool
// share it. GUI thread only.
namespace ScreenColorSampler {

using Done = std::function<void(const std::optional<QColor>& color)>;

// Starts sampling; `done` runs once on the GUI thread with the colour, or none when the
// user cancels or the screen cannot be read (which the HUD reports). Nothing runs when
// `context` has gone by then.
void pick(QObject* context, Done done);

} // namespace ScreenColorSampler
