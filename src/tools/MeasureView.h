#pragma once

#include "core/ScreenImage.h"
#include "tools/MeasureDrawing.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

// The ruler's window on one screen: frameless, outside the window manager, showing the
// screen's still. Hovering draws guides as far as the colour under the pointer reaches;
// dragging draws a box. A pointer move repaints only what the last and the new guides,
// labels and box edges cover, never the whole still.
class MeasureView : public QWidget {
public:
    struct Handlers {
        std::function<void(const QString&)> measured; // a new hover or box measurement
        std::function<void()> copy;                   // Ctrl+C
        std::function<void()> close;                  // Esc, a right click
    };

    // `pixels`: the still in ScrollStitcher::pixels format (same size as the still).
    MeasureView(const ScreenImage& still, QImage pixels, const QRect& geometry, Handlers handlers);

    MeasureDrawing::Scene scene() const;
    std::optional<QPointF> mouse() const { return mouse_; }
    std::optional<QRectF> box() const { return box_; }

    // Moves the pointer to `point` (points, view coordinates) as a mouse move would.
    void pointerMoved(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh(bool everything = false);

    ScreenImage still_;
    QImage pixels_;
    Handlers handlers_;
    std::optional<QPointF> mouse_;
    std::optional<QPointF> dragStart_;
    std::optional<QRectF> box_;
    std::optional<MeasureDrawing::Hover> hover_;
    // What the last refresh put on screen, to repaint it away.
    QRegion lastDecorations_;
    std::optional<QRectF> lastBox_;
};
