#pragma once

#include <QWidget>

// The rounded card of a step (radius 14): white at `fill` opacity, with a 1-point rim of white
// at `rim` opacity inside the edge (none at 0).
class StepCard : public QWidget {
public:
    StepCard(qreal fill, qreal rim, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal fill_;
    qreal rim_;
};
