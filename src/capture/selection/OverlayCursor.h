#pragma once

#include <QCursor>

// The cursors of the selection overlay: the crosshair picks areas, a white camera with a
// soft shadow picks windows.
namespace OverlayCursor {
// The camera of window mode, made once; the crosshair when the symbol cannot be drawn.
const QCursor& camera();
} // namespace OverlayCursor
