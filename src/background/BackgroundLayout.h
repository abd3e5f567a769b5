#pragma once

#include "background/BackgroundStyle.h"
#include "core/ScreenImage.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where canvas, frame and content go when content is placed on a background. Points with
// the origin at the canvas's top-left corner, y downward.
struct BackgroundLayout {
    QSizeF canvasSize;   // whole numbers
    QRectF frameRect;    // the content plus the inset border on every side
    QRectF contentRect;  // frameRect inset by the effective inset
    QRectF sourceRect;   // the part of the content shown, in the content's own points
    QColor insetColor;   // the inset border and the frame behind the content
    double cornerRadius; // the frame's corner radius as drawn

    // The layout of `contentBounds` (the content's points) on `style`. `image` gives the
    // inset colour (its edge colour, else white) and, with auto-balance, the margins to
    // trim; null without one.
    static BackgroundLayout make(const QRectF& contentBounds, const ScreenImage* image,
                                 const BackgroundStyle& style);

    // The rounded frame the content is clipped to and the shadow is cast by.
    QPainterPath framePath() const;
    // Moves content coordinates onto the canvas: sourceRect's corner lands on contentRect's.
    QPointF contentOffset() const { return contentRect.topLeft() - sourceRect.topLeft(); }
};
