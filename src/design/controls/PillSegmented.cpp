/*
 * Draws a row of equal segments and turns a mouse release over one of them into a new selection.
 * Layout runs one way: the widget's width gives the segment rectangles, these give the title
 * rectangles, and those decide whether a title is shortened. Painting and hit testing share the
 * segment rectangles, so what is drawn is what can be clicked. A click and a programmatic change
 * store the same value, but only the click replays the highlight's fade and emits the signal.
 */
#include "design/controls/PillSegmented.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The header's segmentHeight() subtracts 6, twice this inset, as a literal; the two must change
// together.
constexpr qreal kInset = 3;
constexpr qreal kTrackRadius = 10;
constexpr qreal kSegmentRadius = 7;
constexpr qreal kTextPadding = 10;
constexpr qreal kSymbolSize = 11;
constexpr qreal kSymbolGap = 4;
} // namespace

PillSegmented::PillSegmented(const QList<Option>& options, const QVariant& selection, qreal height,
                             QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , selection_(selection)
    , height_(height)
    , move_(new ControlAnimation(this, DS::spring(), 1)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Emits nothing, so a view can call it from a model update without looping back through
// selectionChanged. The type is compared too because QVariant can find values of different numeric
// types equal: replacing an int 1 by a double 1.0 is stored as a change.
void PillSegmented::setSelection(const QVariant& value) {
    // Views that follow their model show the same value again on every change of it.
    if (value == selection_ && value.typeId() == selection_.typeId())
        return;
    selection_ = value;
    update();
}

void PillSegmented::setSymbols(const QStringList& symbols) {
    symbols_ = symbols;
    // Symbols widen the segments, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

// The list may be shorter than the options, since value() gives an empty string past its end. With
// a symbol the room is 11 * 1.25 + 4 = 17.75 points.
qreal PillSegmented::symbolWidth(int index) const {
    return symbols_.value(index).isEmpty() ? 0 : kSymbolSize * 1.25 + kSymbolGap;
}

bool PillSegmented::isSelected(int index) const {
    return index >= 0 && index < options_.size() && options_[index].first == selection_;
}

QFont PillSegmented::titleFont(bool selected) {
    return DS::systemFont(12, selected ? QFont::DemiBold : QFont::Medium);
}

// Every title is measured in the selected weight, so the hint stays the same wherever the
// selection moves. Two options whose widest content is 40 points give 2 * (40 + 20) + 6 = 126.
QSize PillSegmented::sizeHint() const {
    const QFontMetricsF semibold(titleFont(true));
    qreal widest = 0;
    for (int i = 0; i < options_.size(); ++i)
        widest = std::max(widest, symbolWidth(i) + semibold.horizontalAdvance(options_[i].second));
    const qreal w = options_.size() * (widest + 2 * kTextPadding) + 2 * kInset;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

QRectF PillSegmented::segmentRect(int index) const {
    if (options_.isEmpty())
        return {};
    // At a width of 126 with two options, each segment is 60 wide and the second starts at 63.
    const qreal inner = width() - 2 * kInset;
    const qreal w = inner / options_.size();
    return QRectF(kInset + index * w, kInset, w, height_ - 2 * kInset);
}

QRectF PillSegmented::titleRect(int index) const {
    const QRectF seg = segmentRect(index);
    if (index < 0 || index >= options_.size())
        return seg;
    const QRectF padded = seg.adjusted(kTextPadding, 0, -kTextPadding, 0);
    // A narrow control gives up the padding before it cuts a title.
    const QFontMetricsF metrics(titleFont(isSelected(index)));
    const qreal symbol = symbolWidth(index);
    const qreal text = metrics.horizontalAdvance(options_[index].second);
    const QRectF box = symbol + text <= padded.width() ? padded : seg;
    if (symbol == 0)
        return box;
    // The symbol and the title centred together; the title's part is right of the symbol.
    const qreal width = std::max<qreal>(0, std::min(text, box.width() - symbol));
    const qreal left = box.center().x() - (symbol + width) / 2 + symbol;
    return QRectF(left, box.top(), width, box.height());
}

QString PillSegmented::shownTitle(int index) const {
    if (index < 0 || index >= options_.size())
        return {};
    const QFontMetricsF metrics(titleFont(isSelected(index)));
    return metrics.elidedText(options_[index].second, Qt::ElideRight, titleRect(index).width());
}

void PillSegmented::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < options_.size(); ++i) {
        if (segmentRect(i).contains(e->position())) {
            selection_ = options_[i].first;
            // Going back to 0 first makes the highlight fade in again on each click, even on the
            // segment already selected.
            move_->setTarget(0, false);
            move_->setTarget(1);
            Q_EMIT selectionChanged(selection_);
            update();
            return;
        }
    }
}

void PillSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height_);
    p.fillPath(DS::continuousRoundedRect(track, kTrackRadius), QColor(0, 0, 0, 71)); // 0.28
    ControlPainting::strokeBorder(p, track, kTrackRadius, ControlPainting::white(0.06));
    const qreal t = move_->value();
    for (int i = 0; i < options_.size(); ++i) {
        const QRectF seg = segmentRect(i);
        const bool selected = isSelected(i);
        if (selected) {
            p.setOpacity(t);
            p.fillPath(DS::continuousRoundedRect(seg, kSegmentRadius),
                       ControlPainting::white(0.14));
            // Only the highlight fades; the symbol and title are drawn at full opacity.
            p.setOpacity(1);
        }
        const QColor color = selected ? QColor(Qt::white) : DS::Graphite::g300;
        const QRectF title = titleRect(i);
        if (symbolWidth(i) > 0) {
            // The same box size as in symbolWidth(), which leaves the gap between the symbol and
            // the title.
            const qreal box = kSymbolSize * 1.25;
            Symbols::paint(
                p, symbols_[i],
                QRectF(title.left() - symbolWidth(i), title.center().y() - box / 2, box, box),
                kSymbolSize, color);
        }
        p.setFont(titleFont(selected));
        p.setPen(color);
        p.drawText(title, Qt::AlignCenter | Qt::TextDontClip, shownTitle(i));
    }
}
