#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

// Where no tray shows the status item, this always-on-top pill stands in for it during an
// interval capture run: the timer symbol, "Stop interval capture" and the frame count; a
// click stops the run. It sits in a corner of the screen away from the captured area.
class StopIntervalPill : public QWidget {
public:
    explicit StopIntervalPill(std::function<void()> onClick);

    // Shows the pill on the screen of `area` (global points), outside it where a corner allows,
    // wide enough for `widestProgress`: the count then changes without moving or resizing
    // the window. A longer count than that widens it and places it again.
    void showBeside(const QRect& area, const QString& widestProgress);
    void setProgress(const QString& text);

    // The corner of `screen` for a pill of `size` that keeps out of `area`; the bottom right
    // when every corner overlaps it.
    static QRect placement(const QRect& screen, const QSize& size, const QRect& area);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString text() const;
    void place();

    std::function<void()> onClick_;
    QString progress_;
    QString widestProgress_;
    QRect area_;
};
