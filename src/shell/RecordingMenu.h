#pragma once

#include <functional>

class QMenu;

// The small menu of a running recording: pause or resume, stop, discard. Discard is always
// in it because many tray hosts never pass an Alt-click on to the icon.
namespace RecordingMenu {
struct Commands {
    std::function<void()> togglePause;
    std::function<void()> stop;
    std::function<void()> discard;
};
// Fills `menu` (cleared first) with the three items.
void build(QMenu& menu, bool paused, const Commands& commands);
} // namespace RecordingMenu
