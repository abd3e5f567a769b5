#pragma once

#include "capture/core/SelectionResult.h"
#include "core/ScreenImage.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <optional>

class QPainter;

// Everything one overlay screen shows at a moment, in the screen's own points.
struct SelectionScene {
    QSizeF bounds;
    QPointF origin; // the screen's top-left corner in global points
    SelectionMode mode = SelectionMode::area;
    bool allInOne = false;
    QString hint; // empty: none
    bool showingRestoredArea = false;
    std::optional<WindowInfo> hoveredWindow;
    std::optional<QRectF> selection;
    std::optional<QPointF> mouse;
    bool showCrosshair = true;
    bool showMagnifier = false;            // already false in all-in-one runs
    const ScreenImage* snapshot = nullptr; // the display's still, when one was taken
    bool paintsStill = false;              // the still is the background (frozen, or no compositor)
    // The paint device already holds the plain still everywhere: only the veil and the
    // decorations are drawn over it.
    bool stillInPlace = false;
};

// How the overlay draws: the still (dimmed outside the selection once there is one), the
// gradient border and handles, the size, coordinates and hint labels, the crosshair, the
// magnifier and the window highlight. The background and the decorations are separate so
// that a pointer move repaints only what changed.
namespace SelectionDrawing {

inline constexpr char restoredAreaHint[] =
    "Your last area. Press Return to capture it, or drag to select a new one.";

// The dark veil over everything outside the selection: sRGB (0.024, 0.027, 0.04) at 55 %.
QColor dimColor();
// `still` with the veil already laid over it, made once per still.
QImage dimmed(const QImage& still);

// Paints `dirty` completely: background then decorations. `dimmedStill` is dimmed(still)
// when the still is painted, else ignored.
void paint(QPainter& painter, const SelectionScene& scene, const QRegion& dirty,
           const QImage* dimmedStill);
// The part of the screen covered by decorations (not by the background alone).
QRegion decorations(const SelectionScene& scene);

// "640 × 480" and " pt": each side rounded to the nearest whole point.
std::pair<QString, QString> sizeLabel(QSizeF size);
// "812, 344": a point in whole points from the screen's top-left corner.
QString coordinatesLabel(QPointF point);
// The window label's two parts: the application ("Window" when unnamed) and its size.
std::pair<QString, QString> windowLabel(const WindowInfo& window);

// Where the size label's pill goes for a selection: above the area, or just inside its top
// edge when there is no room, kept 4 points inside the screen.
QRectF sizeLabelPill(const QRectF& selection, qreal textWidth, QSizeF bounds);
// The magnifier's 135-point lens for the pointer: below right of it, flipping left and up
// near the right and bottom edges.
QRectF magnifierLens(QPointF pointer, QSizeF bounds);

} // namespace SelectionDrawing
