#pragma once

#include "studio/model/CameraOptions.h"

#include <QAbstractButton>

// A small button of the Camera section standing for the screen with the camera bubble in one
// corner: a 26 × 18 point outline with a 7-point dot 3 points in from that corner, white
// outline and accent dot when selected, grey otherwise.
class CameraCornerButton : public QAbstractButton {
public:
    explicit CameraCornerButton(CameraCorner corner, QWidget* parent = nullptr);

    CameraCorner corner() const { return corner_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Where the dot is drawn inside the button.
    QRectF dotRect() const;

    QSize sizeHint() const override { return QSize(26, 18); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CameraCorner corner_;
    bool selected_ = false;
};
