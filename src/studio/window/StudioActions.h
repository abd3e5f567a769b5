#pragma once

#include <functional>

// The Studio window's own actions, handed to the transport bar and the inspector: each calls
// the window controller while it exists.
struct StudioActions {
    std::function<void()> playPause;
    std::function<void()> exportMovie;
    std::function<void()> saveAs;
    std::function<void()> copy;
    std::function<void()> copyFrame;
};
