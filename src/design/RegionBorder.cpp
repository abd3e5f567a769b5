/*
 * Draws one frame with four separate windows, each painting the same rectangle shifted into its
 * own coordinates, so that the pieces join into one picture. RegionBorder creates and deletes the
 * strips and holds the recording flag, which each strip reads through a pointer whenever it
 * paints. setRecording therefore changes the flag first, then recuts the masks and asks for
 * repaints. The strips are held by QPointer, so one that is already gone reads as null and is
 * skipped.
 */
#include "design/RegionBorder.h"

#include "design/PassThroughPanel.h"
#include "util/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Where windows cannot be see-through, translucent colours are drawn solid.
QColor shown(QColor color) {
    if (!PassThroughPanel::translucent())
        color.setAlpha(255);
    return color;
}

// One strip of the frame: paints the part of the whole frame that falls on it.
class Strip : public PassThroughPanel {
public:
    // `recording` points into the RegionBorder that made the strip and must stay valid as long as
    // the strip can paint. The frame is moved by the strip's origin: a frame at (96, 96) seen from
    // a strip at (300, 100) starts at (-204, -4).
    Strip(const QRectF& frame, const QRectF& geometry, const bool* recording)
        : frame_(frame.translated(-geometry.topLeft()))
        , recording_(recording) {
        setObjectName(QStringLiteral("regionBorder"));
        setGeometry(geometry.toAlignedRect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Source mode replaces the old pixels with transparent ones; blending transparent over
        // them would leave the previous look in place.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Both lines run along the middle of the band round the area.
        const double half = RegionBorder::kWidth / 2;
        // `frame_` is the outer edge of the band. With an inset of 2 the 4-point undercoat covers
        // the band from 0 to 4, and the 2-point line covers it from 1 to 3.
        const QRectF line = frame_.adjusted(half, half, -half, -half);
        if (*recording_) {
            QColor red = SystemColors::color(SystemColor::red);
            red.setAlphaF(0.85f);
            p.setPen(
                QPen(shown(red), RegionBorder::kLine, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(line);
            return;
        }
        // A dark undercoat keeps the white dashes visible on white content.
        p.setPen(QPen(shown(QColor(0, 0, 0, 89)), RegionBorder::kWidth, Qt::SolidLine,
                      Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(line);
        QColor white(255, 255, 255, 230);
        QPen dashes(shown(white), RegionBorder::kLine, Qt::CustomDashLine, Qt::FlatCap,
                    Qt::MiterJoin);
        dashes.setDashPattern({3, 2}); // in line widths: 6-point dashes, 4-point gaps
        p.setPen(dashes);
        p.drawRect(line);
    }

private:
    QRectF frame_;
    const bool* recording_;
};

} // namespace

// For an area of 200 × 50 at (100, 100) the outer rectangle is 208 × 58 at (96, 96). The top strip
// is then 208 × 4 at (96, 96) and the left one 4 × 50 at (96, 100). The corners belong to the top
// and bottom strips alone, so no two strips overlap.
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
        strips_.append(window);
    }
    // Cut before the first show, so that no strip appears uncut.
    reshape();
    for (const QPointer<PassThroughPanel>& strip : std::as_const(strips_))
        strip->show();
}

RegionBorder::~RegionBorder() {
    // Deleting null does nothing, so a strip that is already gone needs no test here.
    for (const QPointer<PassThroughPanel>& strip : std::as_const(strips_))
        delete strip.data();
}

// Without a compositor the red line's transparent sides would show black: cut the strips
// to the line while recording, and to the whole band (the undercoat) otherwise.
void RegionBorder::reshape() {
    if (PassThroughPanel::translucent())
        return;
    // The inset is (4 - 2) / 2 = 1, so the red line's ring lies between the area grown by 1 and
    // the area grown by 3.
    const double inset = (kWidth - kLine) / 2;
    const QRectF lineOuter =
        area_.adjusted(-kWidth + inset, -kWidth + inset, kWidth - inset, kWidth - inset);
    const QRegion line = QRegion(lineOuter.toAlignedRect()) -
                         QRegion(area_.adjusted(-inset, -inset, inset, inset).toAlignedRect());
    for (const QPointer<PassThroughPanel>& strip : std::as_const(strips_)) {
        if (!strip)
            continue;
        const QRect geometry = strip->geometry();
        // The ring is in global points but a mask is in the window's own coordinates, hence the
        // shift back by the strip's origin.
        strip->setMask(recording_ ? (line & geometry).translated(-geometry.topLeft())
                                  : QRegion(QRect(QPoint(0, 0), geometry.size())));
    }
}

void RegionBorder::setRecording(bool recording) {
    recording_ = recording;
    reshape();
    for (const QPointer<PassThroughPanel>& strip : std::as_const(strips_))
        if (strip)
            strip->update();
}

void RegionBorder::setVisible(bool visible) {
    for (const QPointer<PassThroughPanel>& strip : std::as_const(strips_))
        if (strip)
            strip->setVisible(visible);
}

QList<QWidget*> RegionBorder::windows() const {
    QList<QWidget*> list;
    for (const QPointer<PassThroughPanel>& strip : strips_)
        if (strip)
            list.append(strip);
    return list;
}

QList<quint32> RegionBorder::windowNumbers() const {
    QList<quint32> numbers;
    // winId() creates the native window if there is none yet, so each strip listed has an id.
    for (QWidget* window : windows())
        numbers.append(quint32(window->winId()));
    return numbers;
}
