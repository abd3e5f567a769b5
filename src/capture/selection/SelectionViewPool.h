#pragma once

class QScreen;
class SelectionView;

// Finished overlay views kept hidden for the next run, one per screen and kind. A new
// native window on a 4K screen comes with 30 MB of fresh backing store that the kernel
// has to map page by page before the first paint; a kept one is ready at once.
namespace SelectionViewPool {

// A kept view for that screen (its current geometry) that paints opaquely or not, or
// nullptr. The caller attaches it to its run.
SelectionView* take(QScreen* screen, bool opaque);

// Keeps a detached view for a later run, or deletes it (later: it may be in its own event
// handler) when one for its screen and kind is kept already.
void keep(SelectionView* view);

} // namespace SelectionViewPool
