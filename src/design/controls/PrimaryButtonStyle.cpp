/*
 * Lays out and paints a filled push button whose text may follow a dot or a child widget. The size
 * of that leading item feeds the size hint, the item's rectangle and, through it, the text's
 * rectangle, so all of them agree on one centred group. Pressing and releasing only set the target
 * of an animation, and painting reads its current value for both the fade and the shrink. The
 * child's geometry is set on resize and checked again on each paint.
 */
#include "design/controls/PrimaryButtonStyle.h"

#include "design/DS.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {
constexpr qreal kRadius = 9;
constexpr qreal kPadding = 15;
constexpr qreal kDotGap = 6;
constexpr qreal kDisabledOpacity = 0.4;
} // namespace

PrimaryButtonStyle::PrimaryButtonStyle(const QString& text, qreal height, bool record, bool fill,
                                       QWidget* parent)
    : QAbstractButton(parent)
    , height_(height)
    , record_(record)
    , fill_(fill)
    , press_(new ControlAnimation(this, DS::quick())) {
    setText(text);
    setFont(DS::systemFont(12.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // A filling button takes whatever width its layout offers; otherwise it keeps its hinted
    // width.
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setTarget(1); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setTarget(0); });
}

void PrimaryButtonStyle::setRecord(bool record) {
    record_ = record;
    update();
}

void PrimaryButtonStyle::setLeadingDot(qreal diameter) {
    // A negative diameter counts as 0, which means no dot.
    dot_ = std::max<qreal>(0, diameter);
    updateGeometry();
    update();
}

qreal PrimaryButtonStyle::pressProgress() const {
    return press_->value();
}

// The button becomes the widget's parent and so its owner. Null brings back the dot, if one is
// set.
void PrimaryButtonStyle::setLeadingWidget(QWidget* widget) {
    leading_ = widget;
    if (widget) {
        widget->setParent(this);
        // Clicks on the child must reach the button beneath it.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    updateGeometry();
    placeLeadingWidget();
    update();
}

QSizeF PrimaryButtonStyle::leadingSize() const {
    // Tests isHidden() and not isVisible(), so a child that has been shown counts even while the
    // button itself is not yet on screen. A hidden or deleted child, which the QPointer turns to
    // null, gives way to the dot.
    if (leading_ && !leading_->isHidden())
        return leading_->sizeHint();
    return dot_ > 0 ? QSizeF(dot_, dot_) : QSizeF();
}

// Null when nothing leads the text, which textRect() and paintEvent() rely on. On a button 100
// wide with an 8-point dot and 60 points of text, the group is 74 wide: the dot starts at 50 - 37
// = 13 and the text at 27, ending at 87.
QRectF PrimaryButtonStyle::leadingRect() const {
    const QSizeF lead = leadingSize();
    if (lead.isEmpty())
        return {};
    const QRectF r = rect();
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal left = r.center().x() - (lead.width() + kDotGap + textWidth) / 2;
    return QRectF(QPointF(left, r.center().y() - lead.height() / 2), lead);
}

QRectF PrimaryButtonStyle::textRect() const {
    const QRectF lead = leadingRect();
    if (lead.isNull())
        return rect();
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // The extra point is slack, so that rounding does not cut the last glyph.
    return QRectF(lead.right() + kDotGap, 0, textWidth + 1, height());
}

void PrimaryButtonStyle::placeLeadingWidget() {
    if (leading_ && !leading_->isHidden())
        leading_->setGeometry(leadingRect().toAlignedRect());
}

void PrimaryButtonStyle::resizeEvent(QResizeEvent*) {
    placeLeadingWidget();
}

QSize PrimaryButtonStyle::sizeHint() const {
    const QSizeF lead = leadingSize();
    // Must count the same gap as leadingRect(): 60 points of text with an 8-point dot ask for 60 +
    // 14 + 30 = 104.
    const qreal gap = lead.isEmpty() ? 0 : lead.width() + kDotGap;
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + gap + 2 * kPadding;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

void PrimaryButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = press_->value();
    // Disabled, it is drawn faded and without its glow, as the other buttons of a row are.
    p.setOpacity(isEnabled() ? 1.0 - 0.15 * t : kDisabledOpacity);
    const QRectF r = rect();
    // Scale about the centre while pressed.
    const qreal s = 1.0 - 0.02 * t;
    // Moves the centre to the origin, scales there and moves back; scaling alone would pull the
    // button towards its top left corner.
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());

    const QPainterPath shape = DS::continuousRoundedRect(r, kRadius);
    const QColor glow = record_ ? DS::record : DS::accent;
    if (isEnabled())
        ControlPainting::glow(p, shape, glow, 0.35, 10, QPointF(0, 5));
    p.fillPath(shape, record_ ? DS::recordGradient(r) : DS::accentGradient(r));
    ControlPainting::topHighlightBorder(p, r, kRadius, 0.3);

    p.setPen(Qt::white);
    p.setFont(font());
    const QRectF lead = leadingRect();
    if (lead.isNull()) {
        p.drawText(r, Qt::AlignCenter, text());
        return;
    }
    // The leading dot or widget and the text, centred together. The text may have changed
    // since the widget was placed.
    if (leading_ && !leading_->isHidden()) {
        // Moving the child only when its place differs keeps a paint from causing needless moves
        // and repaints.
        if (leading_->geometry() != lead.toAlignedRect())
            leading_->setGeometry(lead.toAlignedRect());
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(lead);
        p.setPen(Qt::white);
    }
    p.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}
