#pragma once

#include <QTimer>
#include <QWidget>

// The indeterminate progress spinner of the inspector's busy controls: twelve short spokes
// around a centre, the brightest one stepping round twelve times a second. It turns only
// while shown.
class BusySpinner : public QWidget {
public:
    // `side` in points: 16 for the small control size, 12 for the mini one.
    explicit BusySpinner(int side, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(side_, side_); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int side_;
    QColor color_;
    int step_ = 0;
    QTimer timer_;
};
