#pragma once

#include <QWidget>

// The timeline under a video: the track, the part played, the playhead and, while trimming,
// the kept span between two yellow handles. A click or drag on the track seeks; while
// trimming, a drag near a handle moves that handle instead. Seconds throughout.
class VideoTimeline : public QWidget {
    Q_OBJECT
public:
    explicit VideoTimeline(QWidget* parent = nullptr);

    void setDuration(double seconds);
    void setPosition(double seconds);
    void setTrimming(bool trimming);
    // Keeps start ≤ end inside [0, duration].
    void setHandles(double start, double end);

    double duration() const { return duration_; }
    double position() const { return position_; }
    bool isTrimming() const { return trimming_; }
    double handleStart() const { return start_; }
    double handleEnd() const { return end_; }
    // Horizontal pixel of a time inside the track.
    qreal xFor(double seconds) const;

    QSize sizeHint() const override { return {300, 28}; }

Q_SIGNALS:
    void seekRequested(double seconds);
    void handlesMoved(double start, double end);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    enum class Drag { none, seek, start, end };
    QRectF track() const;
    double timeAt(qreal x) const;
    void dragTo(qreal x);

    double duration_ = 0;
    double position_ = 0;
    bool trimming_ = false;
    double start_ = 0;
    double end_ = 0;
    Drag drag_ = Drag::none;
};
