#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class StudioModel;
class StudioRenderer;
struct EffectSpan;

// The editor of an area effect's rectangle on the preview. A transparent child of the
// preview that covers it whole; while a blur, pixelate or highlight span is selected (and
// the preview has a renderer) it draws the span's rectangle over the video with a dashed
// outline, its kind's label and four corner handles. Dragging inside the rectangle moves it,
// dragging a handle resizes it about the opposite corner; every step writes the project.
// Nothing is drawn outside the canvas and a press elsewhere goes to the preview.
//
// The rectangle is in fractions of the recording; it is mapped onto the canvas as the
// preview shows it (the canvas fitted inside a 20-point margin) through the preview
// renderer's placement and zoom camera at the playhead. A drag keeps the rectangle on the
// video: a moved rectangle stops at the edges, a resized one is at least 0.02 a side and
// never leaves 0…1.
class EffectAreaEditor : public QWidget {
    Q_OBJECT
public:
    // The corners, by handle number.
    enum Handle { topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3 };

    static constexpr double kMargin = 20;
    // The hit square of a handle and the dot drawn in it.
    static constexpr double kHandleHit = 22;
    static constexpr double kHandleDiameter = 11;
    static constexpr double kMinimumSide = 0.02;

    // Fills `parent` (the preview) and follows its size.
    EffectAreaEditor(StudioModel& model, QWidget* parent);

    // Whether the selection is an area effect the editor shows (and takes presses for).
    bool isEditing() const;
    // Where the preview shows the canvas, and editor points per canvas pixel.
    QRectF canvasBox() const;
    double fitScale() const;
    // A point in fractions of the recording as an editor point, and back.
    QPointF editorPoint(QPointF normalized) const;
    QPointF normalizedPoint(QPointF editorPoint) const;
    // The selected effect's rectangle on the editor, a handle's hit square and the label's
    // place; empty while not editing.
    QRectF effectFrame() const;
    QRectF handleRect(int handle) const;
    QRectF labelRect() const;

    // The rectangle after moving `start` by `delta`, and after dragging handle `handle` of
    // `start` to the recording point `pointer` (both in fractions of the recording).
    static QRectF moved(const QRectF& start, QPointF delta);
    static QRectF resized(const QRectF& start, int handle, QPointF pointer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The selected effect when it is an area effect, and the preview's renderer.
    const EffectSpan* effect() const;
    const StudioRenderer* renderer() const;
    void refresh();
    void write(const QRectF& rect);

    StudioModel& model_;
    // The drag under way: -1 moves the rectangle, 0…3 drags a handle.
    std::optional<int> pressed_;
    QPointF pressAt_;
    bool dragging_ = false;
    // The rectangle as it was when the drag began.
    std::optional<QRectF> startRect_;
};
