#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class PassThroughPanel;

// The frame drawn round a recorded or scrolled area: a dashed white line (solid red while
// recording) 3 points wide, entirely outside the area, so that grabs of the area never see
// it and never have to hide it. It is made of four pass-through strips (above, below, left
// and right of the area) rather than one window with a hole, which would cover the area
// wherever windows cannot be see-through. Shown at once; closed when destroyed.
class RegionBorder {
public:
    static constexpr double kWidth = 3;

    // `area` in global points.
    explicit RegionBorder(const QRectF& area);
    ~RegionBorder();
    RegionBorder(const RegionBorder&) = delete;
    RegionBorder& operator=(const RegionBorder&) = delete;

    QRectF area() const { return area_; }
    bool recording() const { return recording_; }
    // Switches between the dashed white and the solid red look and repaints.
    void setRecording(bool recording);
    // The strips' windows, in the order top, bottom, left, right.
    QList<QWidget*> windows() const;
    // The strips' X window ids, for recordings that keep them in the picture.
    QList<quint32> windowNumbers() const;

    // The four strips round `area`, each outside it: top and bottom span the grown width.
    static QList<QRectF> strips(const QRectF& area);

private:
    QRectF area_;
    bool recording_ = false;
    QList<QPointer<QWidget>> strips_;
};
