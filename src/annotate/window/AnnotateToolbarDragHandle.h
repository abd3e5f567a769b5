#pragma once

#include "annotate/window/AnnotateActions.h"

#include <QPoint>
#include <QWidget>

// The toolbar's drag handle: dragging from it carries the flattened image out as a PNG file
// that any application can take.
class AnnotateToolbarDragHandle : public QWidget {
public:
    explicit AnnotateToolbarDragHandle(const AnnotateActions& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    AnnotateActions actions_;
    QPoint pressedAt_;
    bool pressed_ = false;
};
