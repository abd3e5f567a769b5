#pragma once

#include "capture/selection/SelectionDrawing.h"
#include "capture/selection/SelectionInput.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <optional>

class MapExposeFilter;
class SelectionOverlayController;

// The overlay window of one screen: frameless, outside the window manager, covering its
// monitor above everything. It turns Qt's events into SelectionInput calls and paints the
// scene; after every change it repaints only the union of what was drawn before and what
// is drawn now (pointer decorations, labels, the edge of the selection), never the whole
// 4K still for a pointer move.
class SelectionView : public QWidget {
    Q_OBJECT
public:
    SelectionView(QScreen* screen, const QRectF& frame, SelectionOverlayController* controller);
    ~SelectionView() override;

    // A kept view (SelectionViewPool) joins a new run: it forgets everything of the last.
    void attach(SelectionOverlayController* controller);
    // Ends the view's part in its run: hidden, without a controller or a still.
    void detach();
    // Paints the still itself, or lets the desktop show through; fixed at construction.
    bool opaque() const { return opaque_; }

    SelectionInput& input() { return input_; }
    const SelectionInput& input() const { return input_; }

    // The display's still, and later its dimmed copy (SelectionDrawing::dimmed), which
    // paints exactly what laying the veil over the still paints, only faster.
    void setSnapshot(const ScreenImage& still);
    void setDimmedSnapshot(const QImage& dimmedStill);
    bool hasSnapshot() const { return !snapshot_.isNull(); }
    const ScreenImage& snapshot() const { return snapshot_; }

    // Makes the native window (unmapped) and its backing store, and touches every page of
    // the latter: on a 4K screen the first paint then copies the still into memory that is
    // already there instead of faulting in 30 MB.
    void prepareBackingStore();

    // Repaints what changed since the last refresh; `everything` for changes of the
    // background (a new still, a mode switch).
    void refresh(bool everything = false);

    SelectionScene scene() const;

Q_SIGNALS:
    // The first paint reached the screen: the overlay is up.
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static SelectionKey keyOf(const QKeyEvent* event);
    void updateCursor();
    // Puts the still into the (unmapped) window's backing store; false when its format or
    // size differ and the first paint has to draw it.
    bool copyStillToBackingStore();

    // Views outlive their run by a turn of the event loop: after that they ignore events.
    QPointer<SelectionOverlayController> controller_;
    SelectionInput input_;
    ScreenImage snapshot_;
    QImage dimmedSnapshot_;
    // What the last refresh left on screen, to repaint it away.
    QRegion lastDecorations_;
    std::optional<QRectF> lastSelection_;
    bool reportedShown_ = false;
    bool stillInPlace_ = false; // until the next paint
    bool cameraCursor_ = false;
    bool opaque_ = false;
    // The filter that drops the Expose events of this window's map, once it is watched.
    MapExposeFilter* exposes_ = nullptr;
};
