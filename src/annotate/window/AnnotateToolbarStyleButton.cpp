/*
 * Paints a toolbar button that mirrors the document's colour and line width. It keeps no copy of
 * either: a paint reads both from the document, and the two change signals only ask for a repaint.
 * The constants below fix the layout for sizeHint() and paintEvent() alike, so a change to one
 * moves both the reserved width and what is drawn in it.
 */
#include "annotate/window/AnnotateToolbarStyleButton.h"

#include "annotate/document/AnnotateDocument.h"
#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>

namespace {
constexpr qreal kSwatch = 20;
constexpr qreal kCapsuleWidth = 18;
constexpr qreal kCapsuleHeights[3] = {1.5, 2.5, 3.5};
constexpr qreal kCapsuleGap = 3;
constexpr qreal kLeft = 6;
constexpr qreal kRight = 10;
constexpr qreal kGap = 8;
constexpr qreal kHeight = 34;
} // namespace

AnnotateToolbarStyleButton::AnnotateToolbarStyleButton(AnnotateDocument& doc, QWidget* parent)
    : QAbstractButton(parent)
    , doc_(doc) {
    setToolTip(QStringLiteral("Color and stroke"));
    setAccessibleName(QStringLiteral("Color and stroke"));
    setCursor(Qt::PointingHandCursor);
    connect(&doc_, &AnnotateDocument::colorChanged, this, qOverload<>(&QWidget::update));
    connect(&doc_, &AnnotateDocument::lineWidthChanged, this, qOverload<>(&QWidget::update));
}

// The popover's presets land on 0 for 2, on 1 for 4, and on 2 for both 7 and 11.
int AnnotateToolbarStyleButton::litCapsule(double lineWidth) {
    if (lineWidth < 3)
        return 0;
    return lineWidth < 6 ? 1 : 2;
}

QSize AnnotateToolbarStyleButton::sizeHint() const {
    // 6 + 20 + 8 + 18 + 10 gives a width of 62, at a height of 34.
    return QSize(int(kLeft + kSwatch + kGap + kCapsuleWidth + kRight), int(kHeight));
}

void AnnotateToolbarStyleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // The well behind the whole button.
    p.fillPath(DS::continuousRoundedRect(r, 10), ControlPainting::white(0.05));
    p.setPen(QPen(ControlPainting::white(0.06), 1));
    // Half a unit of inset keeps the 1-wide stroke inside the widget, and the radius shrinks by
    // the same half to stay parallel to the well.
    p.drawPath(DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));

    const qreal cy = r.center().y();
    const QRectF swatch(kLeft, cy - kSwatch / 2, kSwatch, kSwatch);
    p.setPen(Qt::NoPen);
    p.setBrush(doc_.color());
    p.drawEllipse(swatch);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ControlPainting::white(0.22), 2));
    p.drawEllipse(swatch.adjusted(1, 1, -1, -1));

    const int lit = litCapsule(doc_.lineWidth());
    const qreal total =
        kCapsuleHeights[0] + kCapsuleHeights[1] + kCapsuleHeights[2] + 2 * kCapsuleGap;
    // The stack is 1.5 + 2.5 + 3.5 + 2 * 3 = 13.5 high, so it starts 6.75 above the centre line.
    qreal y = cy - total / 2;
    const qreal x = swatch.right() + kGap;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QRectF capsule(x, y, kCapsuleWidth, kCapsuleHeights[i]);
        p.setBrush(i == lit ? DS::Graphite::g100 : DS::Graphite::g400);
        p.drawRoundedRect(capsule, kCapsuleHeights[i] / 2, kCapsuleHeights[i] / 2);
        y += kCapsuleHeights[i] + kCapsuleGap;
    }
}
