/*
 * Draws one sidebar row entirely by hand and repaints it when its count or selection changes. The
 * button base class supplies the clicks, while the scope supplies title, symbol and color. The row
 * never selects itself: its owner calls setSelected().
 */
#include "library/LibraryScopeRow.h"

#include "design/DS.h"
#include "design/Symbols.h"

#include <QPainter>

LibraryScopeRow::LibraryScopeRow(const LibraryScope& scope, QWidget* parent)
    : QAbstractButton(parent)
    , scope_(scope) {
    setFixedHeight(32);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for example in the search field.
    setFocusPolicy(Qt::NoFocus);
    // The paint code reads the title from the scope, so the button's own text is not what appears
    // on screen.
    setText(scope_.title());
    setAccessibleName(scope_.title());
}

void LibraryScopeRow::setCount(int count) {
    // Owners may set the count of every row on each refresh; only a real change costs a repaint.
    if (count == count_)
        return;
    count_ = count;
    update();
}

void LibraryScopeRow::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void LibraryScopeRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (selected_)
        p.fillPath(DS::continuousRoundedRect(r, 8), QColor(124, 140, 255, 56));

    // Centered vertically: at a height of 32 the box starts at y = 5, and it spans x = 8 to 30.
    const QRectF iconBox(8, (r.height() - 22) / 2, 22, 22);
    if (scope_.isTag()) {
        p.setPen(Qt::NoPen);
        p.setBrush(scope_.color());
        // Half the dot's size is taken off the center to get its top left corner, which puts the
        // dot in the middle of the icon box.
        p.drawEllipse(QRectF(iconBox.center() - QPointF(4.5, 4.5), QSizeF(9, 9)));
    } else {
        const QPainterPath tile = DS::continuousRoundedRect(iconBox, 6);
        if (scope_.kind() == LibraryScope::Kind::all) {
            p.fillPath(tile, DS::accentGradient(iconBox));
        } else {
            QLinearGradient gradient(iconBox.topLeft(), iconBox.bottomLeft());
            gradient.setColorAt(0, scope_.color().lighter(115));
            gradient.setColorAt(1, scope_.color().darker(110));
            p.fillPath(tile, gradient);
        }
        Symbols::paint(p, scope_.symbol(), iconBox, 10.5, Qt::white);
    }

    const QFont countFont = DS::systemFont(11, QFont::Medium);
    const QString countText = QString::number(count_);
    // The count is measured before the title is placed, since the title gets what is left. In a
    // row 206 wide, a count 14 wide starts at 184, and the title runs from 40 to 180.
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(countText);
    const QRectF countRect(r.right() - 8 - countWidth, 0, countWidth, r.height());
    p.setFont(countFont);
    p.setPen(selected_ ? DS::Graphite::g200 : DS::Graphite::g400);
    p.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, countText);

    const QFont titleFont = DS::systemFont(13, selected_ ? QFont::Medium : QFont::Normal);
    const QRectF titleRect(iconBox.right() + 10, 0, countRect.left() - 4 - iconBox.right() - 10,
                           r.height());
    p.setFont(titleFont);
    p.setPen(selected_ ? QColor(Qt::white) : DS::Graphite::g100);
    // Elided with the same font it is drawn in, so a long tag ends in an ellipsis before it
    // reaches the count.
    p.drawText(
        titleRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(titleFont).elidedText(scope_.title(), Qt::ElideRight, titleRect.width()));
}
