/*
 * Measures and draws a heading with one shared font and one capitalised string, so the hinted size
 * fits what is painted.
 */
#include "design/controls/SectionLabel.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

namespace {
QFont sectionFont() {
    QFont f = DS::systemFont(10.5, QFont::DemiBold);
    // Absolute spacing adds 0.8 to each letter at any font size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return f;
}
} // namespace

SectionLabel::SectionLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text) {
    // Assistive tools get the text as given, not its capitals.
    setAccessibleName(text);
}

QSize SectionLabel::sizeHint() const {
    const QFontMetricsF fm(sectionFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(displayedText()))),
                 int(std::ceil(fm.height())));
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(sectionFont());
    p.setPen(DS::Graphite::g300);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}
