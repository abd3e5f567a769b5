#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class PassThroughPanel;

// The frame drawn round a recorded or scrolled area while it is prepared, recorded or
// paused: a 2-point solid red line while recording, otherwise white 6-point dashes on a
// 4-point dark undercoat. Everything lies in a 4-point band entirely outside the area, so
// grabs of the area never see it and never have to hide it. The band is made of four
// pass-through strips (above, below, left and right of the area) rather than one window
// with a hole: a window over the area would make every grab of it leave our window out,
// and would cover the area wherever windows cannot be see-through. Shown at once; closed
// when destroyed.
class RegionBorder {
public:
    static constexpr double kWidth = 4; // the band
    static constexpr double kLine = 2;  // the red line and the dashes, centred in the band

    // `area` in global points.
    explicit RegionBorder(const QRectF& area);
    ~RegionBorder();
    RegionBorder(const RegionBorder&) = delete;
    RegionBorder& operator=(const RegionBorder&) = delete;

    QRectF area() const { return area_; }
    bool recording() const { return recording_; }
    // Switches between the dashed white and the solid red look and repaints.
    void setRecording(bool recording);
    // Orders the strips out (or back in).
    void setVisible(bool visible);
    // The strips' windows, in the order top, bottom, left, right.
    QList<QWidget*> windows() const;
    // The strips' X window ids, for recordings that keep them in the picture.
    QList<quint32> windowNumbers() const;

    // The four strips round `area`, each outside it: top and bottom span the grown width.
    static QList<QRectF> strips(const QRectF& area);

private:
    void reshape();

    QRectF area_;
    bool recording_ = false;
    QList<QPointer<PassThroughPanel>> strips_;
};
