#pragma once

// Whether windows can be translucent on the running display: on X11 a compositing manager
// owns the _NET_WM_CM_S<screen> selection; Qt's offscreen and Wayland platforms always blend.
namespace Compositor {
bool isRunning();
}
