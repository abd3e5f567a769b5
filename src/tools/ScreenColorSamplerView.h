#pragma once

#include "core/ScreenImage.h"

#include <QColor>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

// The full-screen view of a frozen still with the sampler's magnifier. It covers one
// screen, takes the keyboard when the pointer enters it, and reports once: the clicked
// pixel's colour, or none on Esc or a right click. Its owner closes it.
class ScreenColorSamplerView : public QWidget {
public:
    using Done = std::function<void(const std::optional<QColor>& color)>;

    // Pixels on each side of the magnifier's centre pixel, and their zoom.
    static constexpr int kRadius = 5;
    static constexpr int kZoom = 11;

    // `still` shows the screen whose geometry (points) is `screenGeometry`.
    ScreenColorSamplerView(const ScreenImage& still, const QRect& screenGeometry, Done done);

    // The still's pixel under a point of the view; none outside it.
    std::optional<QPoint> pixelAt(QPointF viewPoint) const;
    // The colour of the still at a view point; none outside it.
    std::optional<QColor> colorAt(QPointF viewPoint) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void finish(const std::optional<QColor>& color);
    QRect loupeRect() const;

    ScreenImage still_;
    std::optional<QPointF> pointer_; // none while the pointer is on another screen
    Done done_;
};
