/*
 * Sizes and paints a checkable capsule whose width depends on its state. A toggle starts the eased
 * change of fill, renews the accessible description and asks the layout for a new size. Only the
 * fill follows on_; the rim, the ink and the check mark switch at once with isChecked().
 */
#include "design/controls/ChoiceChip.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kPadding = 12;
constexpr qreal kSpacing = 5;
constexpr qreal kHeight = 28;
constexpr qreal kCheckSize = 9.5;

qreal checkWidth() {
    return kCheckSize * 1.25;
}
} // namespace

ChoiceChip::ChoiceChip(const QString& title, bool isOn, QWidget* parent)
    : QAbstractButton(parent)
    , on_(new ControlAnimation(this, DS::quick(), isOn ? 1 : 0)) {
    setText(title);
    setCheckable(true);
    // Comes before the connection, so the description has to be set by hand below for the initial
    // state.
    setChecked(isOn);
    setFont(DS::systemFont(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleDescription(accessibilityValue());
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        on_->setTarget(on ? 1 : 0);
        setAccessibleDescription(accessibilityValue());
        updateGeometry();
    });
}

QSize ChoiceChip::sizeHint() const {
    qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * kPadding;
    // Must match the advance of x in paintEvent: 9.5 * 1.25 + 5 = 16.875 points more while
    // checked.
    if (isChecked())
        w += checkWidth() + kSpacing;
    return QSize(int(std::ceil(w)), int(kHeight));
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = r.height() / 2;
    const qreal t = on_->value();
    // The plain fill fades out as the accent fades in, so the two do not add up at the end.
    p.fillPath(DS::continuousRoundedRect(r, radius), ControlPainting::white(0.05 * (1 - t)));
    if (t > 0) {
        p.setOpacity(t);
        p.fillPath(DS::continuousRoundedRect(r, radius), DS::accentSoft);
        p.setOpacity(1);
    }
    QColor ring = isChecked() ? DS::accentRing : ControlPainting::white(0.1);
    ControlPainting::strokeBorder(p, r, radius, ring);

    const QColor ink = isChecked() ? QColor(Qt::white) : DS::Graphite::g200;
    qreal x = kPadding;
    if (isChecked()) {
        Symbols::paint(p, "checkmark", QRectF(x, 0, checkWidth(), r.height()), kCheckSize, ink);
        x += checkWidth() + kSpacing;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(x, 0, r.width() - x - kPadding + 1, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}
