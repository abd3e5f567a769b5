/*
 * A text button that paints its own label and, while held down, a rounded background. It keeps no
 * state beyond QAbstractButton's, and without a hitButton override the whole rectangle is
 * clickable.
 */
#include "design/controls/GhostButtonStyle.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kHeight = 34;
constexpr qreal kPadding = 16;
constexpr qreal kRadius = 10;
} // namespace

GhostButtonStyle::GhostButtonStyle(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(DS::systemFont(13, QFont::Medium));
    // Layouts may not stretch it, so the pressed background keeps 16 points at each side of the
    // text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize GhostButtonStyle::sizeHint() const {
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * kPadding;
    return QSize(int(std::ceil(w)), int(kHeight));
}

void GhostButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (isDown())
        p.fillPath(DS::continuousRoundedRect(r, kRadius), ControlPainting::white(0.08));
    p.setPen(DS::Graphite::g200);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}
