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
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setTarget(1); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setTarget(0); });
}

void PrimaryButtonStyle::setRecord(bool record) {
    record_ = record;
    update();
}

void PrimaryButtonStyle::setLeadingDot(qreal diameter) {
    dot_ = std::max<qreal>(0, diameter);
    updateGeometry();
    update();
}

qreal PrimaryButtonStyle::pressProgress() const {
    return press_->value();
}

QSize PrimaryButtonStyle::sizeHint() const {
    const qreal dot = dot_ > 0 ? dot_ + kDotGap : 0;
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + dot + 2 * kPadding;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

void PrimaryButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = press_->value();
    p.setOpacity(1.0 - 0.15 * t);
    const QRectF r = rect();
    // Scale about the centre while pressed.
    const qreal s = 1.0 - 0.02 * t;
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());

    const QPainterPath shape = DS::continuousRoundedRect(r, kRadius);
    const QColor glow = record_ ? DS::record : DS::accent;
    ControlPainting::glow(p, shape, glow, 0.35, 10, QPointF(0, 5));
    p.fillPath(shape, record_ ? DS::recordGradient(r) : DS::accentGradient(r));
    ControlPainting::topHighlightBorder(p, r, kRadius, 0.3);

    p.setPen(Qt::white);
    p.setFont(font());
    if (dot_ <= 0) {
        p.drawText(r, Qt::AlignCenter, text());
        return;
    }
    // Dot and text centred together.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal left = r.center().x() - (dot_ + kDotGap + textWidth) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(left, r.center().y() - dot_ / 2, dot_, dot_));
    p.setPen(Qt::white);
    p.drawText(QRectF(left + dot_ + kDotGap, r.top(), textWidth + 1, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}
