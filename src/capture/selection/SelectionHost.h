#pragma once

#include "capture/core/SelectionResult.h"

#include <QPointF>
#include <optional>

class SelectionInput;

// What the input of one overlay screen needs from the run it belongs to: the shared mode
// and settings, and the ways to end the run or keep one selection across screens. The
// selection overlay controller is the one implementation; tests hand the input a fake.
class SelectionHost {
public:
    virtual ~SelectionHost() = default;

    virtual SelectionMode mode() const = 0;
    virtual bool allInOne() const = 0;
    virtual bool clickSelectsScreen() const = 0;
    // Locked width-to-height ratio of new and resized areas; none is free.
    virtual std::optional<double> aspect() const = 0;
    virtual std::optional<WindowInfo> hoveredWindow() const = 0;

    // Ends the run with `result`; only the first call counts.
    virtual void finish(const SelectionResult& result) = 0;
    // Ends the all-in-one run with `action` on the current area (the active screen's, else
    // `source`'s), or tells the user to select one first.
    virtual void perform(AllInOneAction action, SelectionInput* source) = 0;
    virtual void toggleMode() = 0;
    // The pointer moved to `global` (points, global coordinates).
    virtual void updateHover(QPointF global) = 0;
    // `input` changed its area (or lost it); it becomes the screen holding the selection.
    virtual void selectionChanged(SelectionInput& input) = 0;
    // A new drag begins on `input` in an all-in-one run.
    virtual void selectionWillReset(SelectionInput& input) = 0;
    virtual void endRestoredHint() = 0;

    // The system pointer, in global points; moving it produces no drag.
    virtual QPointF pointerLocation() const = 0;
    virtual void warpPointer(QPointF global) = 0;
};
