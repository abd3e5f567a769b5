#pragma once

#include <QWidget>

// A recessed well behind a group of controls: a rounded rectangle of faint white with a
// hairline rim of the same shape. It adds no space around its content; the caller's layout
// decides the padding.
class Well : public QWidget {
public:
    explicit Well(qreal radius, QWidget* parent = nullptr);
    qreal radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal radius_;
};
