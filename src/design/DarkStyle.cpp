/*
 * Wraps Fusion and takes over a few of its decisions, passing the rest through. polish() prepares
 * a widget before it shows, while drawPrimitive() and styleHint() step in during drawing for the
 * cases they name. Tool tips need both: the palette set in polish() colours the text, and the
 * panel behind it is painted here.
 */
#include "design/DarkStyle.h"

#include "design/CheckBoxIndicator.h"
#include "design/DS.h"
#include "design/FileDialogSize.h"

#include <QFileDialog>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
// Tool tips: light text on the darkest grey with a faint rim, whatever palette or style
// sheet the widget that asks for one has.
constexpr QColor kTipFill = DS::Graphite::g850;
constexpr QColor kTipText = DS::Graphite::g100;
constexpr QColor kTipRim{255, 255, 255, 36};

// The platform theme may give tool tips a palette of their own (a light one); ours wins.
void polishToolTip(QWidget* tip) {
    QPalette palette = tip->palette();
    // A palette stores each role per group, so all three are written; otherwise the tip's colours
    // would depend on whether its window is active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, kTipFill);
        palette.setColor(group, QPalette::Window, kTipFill);
        palette.setColor(group, QPalette::ToolTipText, kTipText);
        palette.setColor(group, QPalette::WindowText, kTipText);
    }
    tip->setPalette(palette);
}

void paintToolTip(QPainter* painter, const QRect& rect) {
    painter->save();
    painter->fillRect(rect, kTipFill);
    painter->setPen(kTipRim);
    // A 1-wide pen reaches one pixel past the right and bottom of the rectangle it is given, so a
    // 100 × 20 tip needs a 99 × 19 outline.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
} // namespace

// QProxyStyle takes ownership of the Fusion instance.
DarkStyle::DarkStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DarkStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void DarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    // Option and painter are dereferenced here, so a call lacking either goes on to Fusion.
    if (element == PE_IndicatorCheckBox && option && painter) {
        CheckBoxIndicator::paint(*option, *painter);
        return;
    }
    if (element == PE_PanelTipLabel && option && painter) {
        paintToolTip(painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DarkStyle::polish(QWidget* widget) {
    // Fusion goes first, so that its own polishing cannot undo the changes below.
    QProxyStyle::polish(widget);
    if (auto* dialog = qobject_cast<QFileDialog*>(widget))
        FileDialogSize::fit(*dialog);
    // QTipLabel is private to Qt, so it is matched by class name instead of a cast.
    if (widget->inherits("QTipLabel"))
        polishToolTip(widget);
}
