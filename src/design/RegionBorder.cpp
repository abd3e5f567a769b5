#include "design/RegionBorder.h"

#include "design/PassThroughPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// One strip of the frame: paints the part of the whole frame that falls on it.
class Strip : public PassThroughPanel {
public:
    Strip(const QRectF& frame, const QRectF& geometry, const bool* recording)
        : frame_(frame.translated(-geometry.topLeft()))
        , recording_(recording) {
        setObjectName(QStringLiteral("regionBorder"));
        setGeometry(geometry.toAlignedRect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The line runs along the middle of the 3-point band round the area.
        const double half = RegionBorder::kWidth / 2;
        const QRectF line = frame_.adjusted(half, half, -half, -half);
        if (*recording_) {
            p.setPen(QPen(QColor(255, 59, 48), RegionBorder::kWidth));
            p.drawRect(line);
            return;
        }
        // A dark line under the white dashes keeps the frame visible on white content.
        p.setPen(QPen(QColor(0, 0, 0, 110), RegionBorder::kWidth));
        p.drawRect(line);
        QPen dashes(Qt::white, RegionBorder::kWidth, Qt::CustomDashLine);
        dashes.setDashPattern({2, 2}); // in line widths: 6-point dashes and gaps
        p.setPen(dashes);
        p.drawRect(line);
    }

private:
    QRectF frame_;
    const bool* recording_;
};

} // namespace

QList<QRectF> RegionBorder::strips(const QRectF& area) {
    const double w = kWidth;
    const QRectF outer = area.adjusted(-w, -w, w, w);
    return {
        QRectF(outer.left(), outer.top(), outer.width(), w),
        QRectF(outer.left(), area.bottom(), outer.width(), w),
        QRectF(outer.left(), area.top(), w, area.height()),
        QRectF(area.right(), area.top(), w, area.height()),
    };
}

RegionBorder::RegionBorder(const QRectF& area)
    : area_(area) {
    const QRectF outer = area.adjusted(-kWidth, -kWidth, kWidth, kWidth);
    for (const QRectF& strip : strips(area)) {
        auto* window = new Strip(outer, strip, &recording_);
        window->show();
        strips_.append(window);
    }
}

RegionBorder::~RegionBorder() {
    for (const QPointer<QWidget>& strip : std::as_const(strips_))
        delete strip.data();
}

void RegionBorder::setRecording(bool recording) {
    recording_ = recording;
    for (const QPointer<QWidget>& strip : std::as_const(strips_))
        if (strip)
            strip->update();
}

QList<QWidget*> RegionBorder::windows() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& strip : strips_)
        if (strip)
            list.append(strip);
    return list;
}

QList<quint32> RegionBorder::windowNumbers() const {
    QList<quint32> numbers;
    for (QWidget* window : windows())
        numbers.append(quint32(window->winId()));
    return numbers;
}
