/*
 * Turns the pointer and key events of one overlay screen into a selected area and reports it to
 * the host. mouseDown() decides what the drag will do and stores it in `edit`, mouseDragged()
 * applies that choice to `selection`, and mouseUp() either ends the run or, in an all-in-one run,
 * keeps the area for further edits. The area stays in local points throughout and is moved to
 * global coordinates only for a result. The mode, the aspect lock and the hovered window are asked
 * from the host at each event, so a change during a drag takes effect at the next one.
 */
#include "capture/selection/SelectionInput.h"

#include "capture/selection/SelectionHost.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {
// Smaller areas are taken for a click that slipped, not a selection.
constexpr double minimumSide = 4;
// How close to a handle a press grabs it.
constexpr double handleReach = 8;

double signOf(double v) {
    return v < 0 ? -1.0 : 1.0; // 0 counts as positive
}
} // namespace

SelectionInput::SelectionInput(SelectionHost* host, const QRectF& frame, QScreen* screen)
    : host_(host)
    , frame_(frame)
    , screen_(screen) {}

// y grows downward, so y = 1 is the bottom edge. mouseDown() takes the first handle within reach:
// on an area so small that several are, the bottom-left corner wins.
QList<SelectionInput::Handle> SelectionInput::handles(const QRectF& a) {
    const double midX = a.center().x(), midY = a.center().y();
    return {{-1, 1, {a.left(), a.bottom()}}, {-1, 0, {a.left(), midY}},
            {-1, -1, {a.left(), a.top()}},   {0, 1, {midX, a.bottom()}},
            {0, -1, {midX, a.top()}},        {1, 1, {a.right(), a.bottom()}},
            {1, 0, {a.right(), midY}},       {1, -1, {a.right(), a.top()}}};
}

QRectF SelectionInput::rect(QPointF start, QPointF point, Qt::KeyboardModifiers modifiers) const {
    QPointF d = point - start;
    if (const auto a = host_->aspect(); a && *a > 0) {
        // The width leads and the height only gives the direction: with a ratio of 2, a drag of
        // (100, -10) becomes (100, -50).
        d = QPointF(d.x(), signOf(d.y()) * std::abs(d.x()) / *a);
    } else if (modifiers & Qt::ShiftModifier) {
        // The longer side wins and each axis keeps its direction: (30, -50) becomes (50, -50).
        const double side = std::max(std::abs(d.x()), std::abs(d.y()));
        d = QPointF(signOf(d.x()) * side, signOf(d.y()) * side);
    }
    QRectF area;
    if (modifiers & Qt::AltModifier) {
        // The drag spans half the area, so (30, 20) gives 60 × 40 points around `start`.
        const QPointF half(std::abs(d.x()), std::abs(d.y()));
        area = QRectF(start - half, QSizeF(2 * half.x(), 2 * half.y()));
    } else {
        area = QRectF(std::min(start.x(), start.x() + d.x()),
                      std::min(start.y(), start.y() + d.y()), std::abs(d.x()), std::abs(d.y()));
    }
    // Clipped last, because the lock, the square and the Alt doubling can all reach past the
    // screen even when `point` lies inside it.
    return area.intersected(bounds());
}

QRect SelectionInput::globalIntegral(const QRectF& area) const {
    // Example: 10.4 to 20.6 on a screen starting at 1920 becomes 1930 to 1941, 11 points wide.
    return area.translated(frame_.topLeft()).toAlignedRect();
}

// Shifts the area back inside without resizing it: 100 points wide at x = 950 on a 1000-point
// screen goes to 900, and x = -20 goes to 0. The area must be no larger than the bounds.
QRectF SelectionInput::clampedInto(const QRectF& area) const {
    const double x = std::min(bounds().width() - area.width(), std::max(0.0, area.x()));
    const double y = std::min(bounds().height() - area.height(), std::max(0.0, area.y()));
    return QRectF(QPointF(x, y), area.size());
}

std::optional<QRect> SelectionInput::usableArea() const {
    if (!selection)
        return std::nullopt;
    const QRect area = globalIntegral(*selection);
    if (area.width() < minimumSide || area.height() < minimumSide)
        return std::nullopt;
    return area;
}

void SelectionInput::reset() {
    // `edit` and `lastDragPoint` stay as they are. Without `dragStart`, the remaining moves of a
    // creation drag are ignored until the next press.
    dragStart = std::nullopt;
    selection = std::nullopt;
    spaceDown = false;
}

void SelectionInput::setSelection(const QRectF& area) {
    selection = area;
    dragStart = std::nullopt;
}

void SelectionInput::mouseMoved(QPointF point) {
    mouse = point;
    host_->updateHover(point + frame_.topLeft());
}

void SelectionInput::mouseDown(QPointF point) {
    mouse = point;
    if (host_->mode() == SelectionMode::window)
        return; // a window is picked on release
    if (host_->allInOne() && selection) {
        // Handles are tested before the inside, since their reach overlaps it and a press there
        // would otherwise move the area.
        for (const Handle& handle : handles(*selection)) {
            if (QLineF(handle.point, point).length() <= handleReach) {
                // Keeps the area as it is now: resized() works from this copy at each move, so
                // steps do not add up.
                edit = {EditKind::resize, handle.x, handle.y, *selection};
                lastDragPoint = point;
                host_->endRestoredHint();
                return;
            }
        }
        if (selection->contains(point)) {
            edit = {EditKind::move, 0, 0, {}};
            lastDragPoint = point;
            host_->endRestoredHint();
            return;
        }
    }
    // Told before the drag starts, so that the host can drop the area of another screen.
    if (host_->allInOne())
        host_->selectionWillReset(*this);
    edit = {EditKind::create, 0, 0, {}};
    dragStart = point;
    lastDragPoint = point;
    // Stays empty until the first move, so a plain click leaves no area behind.
    selection = std::nullopt;
}

QRectF SelectionInput::resized(QPointF p) const {
    const QRectF& o = edit.original;
    const double left = edit.x == -1 ? p.x() : o.left();
    const double right = edit.x == 1 ? p.x() : o.right();
    const double top = edit.y == -1 ? p.y() : o.top();
    const double bottom = edit.y == 1 ? p.y() : o.bottom();
    // Dragging a handle across the opposite edge flips the area.
    QRectF area(std::min(left, right), std::min(top, bottom), std::abs(right - left),
                std::abs(bottom - top));
    if (const auto a = host_->aspect(); a && *a > 0) {
        // Saved before the height changes, because setHeight() moves the bottom edge.
        const double foundBottom = area.bottom();
        // The width leads for corners and side handles, the height only for the top and bottom
        // midpoints. With a ratio of 2, a right handle dragged to a width of 200 gives a height of
        // 100.
        if (edit.x != 0)
            area.setHeight(area.width() / *a);
        else
            area.setWidth(area.height() * *a); // grows on the right
        if (edit.y == 1 || (edit.y == 0 && edit.x != 0))
            area.moveTop(o.top()); // the top edge stays
        else
            area.moveTop(foundBottom - area.height()); // the bottom edge stays
    }
    return area.intersected(bounds());
}

void SelectionInput::mouseDragged(QPointF point, Qt::KeyboardModifiers modifiers) {
    // A drag may leave the screen; its point then sticks to the nearest edge.
    point = QPointF(std::clamp(point.x(), 0.0, bounds().width()),
                    std::clamp(point.y(), 0.0, bounds().height()));
    mouse = point;
    if (host_->mode() == SelectionMode::window)
        return;
    switch (edit.kind) {
    case EditKind::move:
        if (lastDragPoint && selection) {
            // Moves by the last step, not by the distance from the press, so an area stopped at
            // the edge follows again as soon as the pointer turns back.
            selection = clampedInto(selection->translated(point - *lastDragPoint));
            host_->selectionChanged(*this);
        }
        lastDragPoint = point;
        break;
    case EditKind::none:
    case EditKind::create:
        if (!dragStart)
            return;
        // The start moves by what the area really moved: at x = 10, a step of -30 stops at 0 and
        // shifts the start by -10.
        if (spaceDown && lastDragPoint && selection) {
            // Space slides the area; the start follows so the drag resumes from there.
            const QRectF moved = clampedInto(selection->translated(point - *lastDragPoint));
            *dragStart += moved.topLeft() - selection->topLeft();
            selection = moved;
        } else {
            // The host is not told at each step; in an all-in-one run mouseUp() reports the new
            // area.
            selection = rect(*dragStart, point, modifiers);
        }
        lastDragPoint = point;
        break;
    case EditKind::resize:
        selection = resized(point);
        host_->selectionChanged(*this);
        break;
    }
}

void SelectionInput::mouseUp() {
    if (host_->allInOne() && host_->mode() == SelectionMode::area) {
        // Only a new area is dropped for being too small; a moved or resized one is kept.
        if (edit.kind == EditKind::create &&
            (!selection || selection->width() < minimumSide || selection->height() < minimumSide))
            selection = std::nullopt;
        edit = {};
        dragStart = std::nullopt;
        if (selection)
            selection = QRectF(selection->toAlignedRect());
        // Also called when the area was dropped, so that the host learns there is none.
        host_->selectionChanged(*this);
        return;
    }
    // A release over no window does nothing, and the run goes on.
    if (host_->mode() == SelectionMode::window) {
        if (const auto window = host_->hoveredWindow())
            host_->finish(SelectionResult::picked(*window));
        return;
    }
    if (const auto area = usableArea()) {
        host_->finish(SelectionResult::area(*area, screen_));
        return;
    }
    if (host_->clickSelectsScreen()) {
        host_->finish(SelectionResult::area(frame_.toAlignedRect(), screen_));
        return;
    }
    reset();
}

void SelectionInput::rightMouseDown() {
    host_->finish(SelectionResult::cancelled());
}

bool SelectionInput::keyDown(SelectionKey key, bool autoRepeat, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case SelectionKey::space:
        // During a creation drag Space slides the area, otherwise it switches the mode. Repeats
        // are swallowed, or a held key would flip the mode back and forth.
        if (dragStart && selection)
            spaceDown = true;
        else if (!autoRepeat)
            host_->toggleMode();
        return true;
    case SelectionKey::escape:
        host_->finish(SelectionResult::cancelled());
        return true;
    case SelectionKey::returnKey:
        host_->perform(AllInOneAction::screenshot, this);
        return true;
    case SelectionKey::keypadEnter:
        // In a plain run this gives a plain area result and does nothing without a usable area,
        // whereas Return goes through perform().
        if (host_->allInOne())
            host_->perform(AllInOneAction::screenshot, this);
        else if (const auto area = usableArea())
            host_->finish(SelectionResult::area(*area, screen_));
        return true;
    case SelectionKey::left:
        nudgePointer(-1, 0, modifiers);
        return true;
    case SelectionKey::right:
        nudgePointer(1, 0, modifiers);
        return true;
    case SelectionKey::up:
        nudgePointer(0, -1, modifiers);
        return true;
    case SelectionKey::down:
        nudgePointer(0, 1, modifiers);
        return true;
    case SelectionKey::other:
        break;
    }
    return false;
}

void SelectionInput::keyUp(SelectionKey key) {
    if (key == SelectionKey::space)
        spaceDown = false;
}

// The arrows move only the pointer and its decorations, never the area.
void SelectionInput::nudgePointer(double dx, double dy, Qt::KeyboardModifiers modifiers) {
    const double step = (modifiers & Qt::ShiftModifier) ? 10 : 1;
    const QPointF target = host_->pointerLocation() + QPointF(step * dx, step * dy);
    host_->warpPointer(target);
    // Set here directly, so the decorations do not depend on a move event following the warp.
    mouse = target - frame_.topLeft();
    host_->updateHover(target);
}
