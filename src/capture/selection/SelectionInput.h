#pragma once

#include "capture/core/SelectionResult.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class QScreen;
class SelectionHost;

// The keys the overlay reacts to, whatever the keyboard layout.
enum class SelectionKey { space, escape, returnKey, keypadEnter, left, right, up, down, other };

// How the mouse and keys of one overlay screen become a selection. Geometry is in the
// screen's own points (origin at its top-left corner, y down); whatever goes to the host as
// a result or a hover point is moved by the screen's origin into global coordinates.
//
// Plain runs finish as soon as a drag is released; all-in-one runs keep the area on screen
// with eight handles to move and resize it until Return or the capture bar confirms it.
class SelectionInput {
public:
    enum class EditKind { none, create, move, resize };
    // What the current drag does; a resize names its handle (−1, 0, 1 per axis: left or top,
    // middle, right or bottom) and the area as the drag began.
    struct Edit {
        EditKind kind = EditKind::none;
        int x = 0;
        int y = 0;
        QRectF original;
    };
    struct Handle {
        int x = 0;
        int y = 0;
        QPointF point;
    };

    // `frame` is the screen's geometry in global points.
    SelectionInput(SelectionHost* host, const QRectF& frame, QScreen* screen = nullptr);

    QScreen* screen() const { return screen_; }
    QRectF frame() const { return frame_; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), frame_.size()); }

    // --- Events, in local points ---
    void mouseMoved(QPointF point);
    void mouseExited() { mouse = std::nullopt; }
    void mouseDown(QPointF point);
    void mouseDragged(QPointF point, Qt::KeyboardModifiers modifiers);
    void mouseUp();
    void rightMouseDown();
    // False when the key is not the overlay's (the default handling then applies).
    bool keyDown(SelectionKey key, bool autoRepeat, Qt::KeyboardModifiers modifiers);
    void keyUp(SelectionKey key);

    // --- What the host changes ---
    // Forgets the area, the drag and a held Space.
    void reset();
    // Replaces the area (already fitted to the bounds) and ends any creation drag.
    void setSelection(const QRectF& area);

    // The four corners and four edge midpoints of `area`, in hit-test order.
    static QList<Handle> handles(const QRectF& area);
    // A new area from `start` to `point`: the aspect lock wins over Shift (a square); Alt
    // centres it on `start`. Clipped to the bounds.
    QRectF rect(QPointF start, QPointF point, Qt::KeyboardModifiers modifiers) const;
    // `area` rounded outward to whole points and moved into global coordinates.
    QRect globalIntegral(const QRectF& area) const;

    // --- State, read by the drawing and the host ---
    std::optional<QPointF> mouse;
    std::optional<QPointF> dragStart;
    std::optional<QRectF> selection;
    bool spaceDown = false;
    std::optional<QPointF> lastDragPoint;
    Edit edit;

private:
    QRectF clampedInto(const QRectF& area) const;
    QRectF resized(QPointF point) const;
    // The area rounded outward when it is at least 4 × 4 points.
    std::optional<QRect> usableArea() const;
    void nudgePointer(double dx, double dy, Qt::KeyboardModifiers modifiers);

    SelectionHost* host_;
    QRectF frame_;
    QScreen* screen_;
};
