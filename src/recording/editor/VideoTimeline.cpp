/*
 * Draws a strip for a video's time and turns presses and drags on it into seek and trim requests.
 * Painting and hit testing convert seconds and pixels through the same track rectangle, so what is
 * seen and what is grabbed agree. A press decides what is being dragged, and drag_ keeps that
 * choice until the release. Seeking only emits a signal: the playhead moves when the owner answers
 * with setPosition().
 */
#include "recording/editor/VideoTimeline.h"

#include "design/DS.h"
#include "util/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kInset = 10;      // room for the handles at both ends
constexpr qreal kHandleWidth = 8; // a yellow handle
constexpr qreal kGrab = 10;       // pixels around a handle that pick it up
} // namespace

VideoTimeline::VideoTimeline(QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
}

void VideoTimeline::setDuration(double seconds) {
    // NaN or infinity counts as 0, which makes presses do nothing and puts every time at the
    // track's left end.
    duration_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    // An end of 0 is taken as no range yet, so the whole video is kept. Otherwise the old handles
    // are clamped: 2 to 8 s with a new duration of 5 s become 2 to 5 s.
    setHandles(start_, end_ > 0 ? end_ : duration_);
    update();
}

void VideoTimeline::setPosition(double seconds) {
    position_ = std::clamp(seconds, 0.0, duration_);
    update();
}

void VideoTimeline::setTrimming(bool trimming) {
    trimming_ = trimming;
    update();
}

void VideoTimeline::setHandles(double start, double end) {
    start_ = std::clamp(start, 0.0, duration_);
    end_ = std::clamp(end, start_, duration_);
    update();
}

QRectF VideoTimeline::track() const {
    return QRectF(kInset, height() / 2.0 - 3, std::max(1.0, width() - 2 * kInset), 6);
}

qreal VideoTimeline::xFor(double seconds) const {
    const QRectF t = track();
    // In a widget 320 pixels wide the track starts at 10 and is 300 wide, so 15 s of 60 s lies at
    // 10 + 75 = 85.
    return duration_ > 0 ? t.left() + t.width() * seconds / duration_ : t.left();
}

double VideoTimeline::timeAt(qreal x) const {
    const QRectF t = track();
    // The inverse of xFor(). Pixels beyond the track clamp to its ends, so a drag may leave the
    // widget; the track is at least 1 wide, so the division holds.
    return std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * duration_;
}

void VideoTimeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    p.setPen(Qt::NoPen);
    p.setBrush(DS::Graphite::g700);
    p.drawRoundedRect(t, 3, 3);
    const qreal playhead = xFor(position_);
    p.setBrush(DS::accent);
    p.drawRoundedRect(QRectF(t.left(), t.top(), playhead - t.left(), t.height()), 3, 3);

    if (trimming_) {
        const QColor yellow = SystemColors::color(SystemColor::yellow);
        const qreal a = xFor(start_);
        const qreal b = xFor(end_);
        // What is cut away is dimmed; the kept span is framed in yellow.
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRect(QRectF(t.left(), 2, a - t.left(), height() - 4));
        p.drawRect(QRectF(b, 2, t.right() - b, height() - 4));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(yellow, 2));
        p.drawRect(QRectF(a, 3, b - a, height() - 6));
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        // The handles stand outside the kept span, the left one ending at a and the right one
        // starting at b, so they never cover kept time.
        p.drawRoundedRect(QRectF(a - kHandleWidth, 1, kHandleWidth, height() - 2), 3, 3);
        p.drawRoundedRect(QRectF(b, 1, kHandleWidth, height() - 2), 3, 3);
    }

    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(playhead - 1.5, 3, 3, height() - 6), 1.5, 1.5);
}

void VideoTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || duration_ <= 0)
        return;
    const qreal x = event->position().x();
    drag_ = Drag::seek;
    if (trimming_) {
        // Distances are measured to the handles' middles. When both are in reach the nearer wins
        // and a tie goes to the start: with both times at pixel 100 the middles are 96 and 104,
        // and a press at 100 takes the start.
        const qreal a = xFor(start_) - kHandleWidth / 2;
        const qreal b = xFor(end_) + kHandleWidth / 2;
        if (std::abs(x - a) <= kGrab && std::abs(x - a) <= std::abs(x - b))
            drag_ = Drag::start;
        else if (std::abs(x - b) <= kGrab)
            drag_ = Drag::end;
    }
    dragTo(x);
}

void VideoTimeline::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ != Drag::none)
        dragTo(event->position().x());
}

void VideoTimeline::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::none;
}

void VideoTimeline::dragTo(qreal x) {
    const double time = timeAt(x);
    switch (drag_) {
    case Drag::none:
        return;
    case Drag::seek:
        Q_EMIT seekRequested(time);
        return;
    case Drag::start:
        // The start stops at the end handle. Without the min, setHandles() would push the end
        // along with it.
        setHandles(std::min(time, end_), end_);
        Q_EMIT handlesMoved(start_, end_);
        Q_EMIT seekRequested(start_);
        return;
    case Drag::end:
        setHandles(start_, std::max(time, start_));
        Q_EMIT handlesMoved(start_, end_);
        Q_EMIT seekRequested(end_);
        return;
    }
}
