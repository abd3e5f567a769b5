/*
 * Sets the style, font and palette of the whole application in one call; widgets that choose none
 * of their own inherit them.
 */
#include "design/Appearance.h"

#include "design/DS.h"
#include "design/DarkStyle.h"

#include <QApplication>
#include <QPalette>

namespace Appearance {

void applyDark() {
    // The application takes ownership of the style.
    QApplication::setStyle(new DarkStyle);
    // One interface font for every widget that does not choose its own (menus, dialogs).
    QApplication::setFont(DS::systemFont(13));
    QPalette p;
    const QColor window(30, 31, 36), base(23, 24, 30), text(230, 232, 238);
    const QColor disabled(107, 112, 128), accent(111, 134, 255);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // setColor() without a group writes the colour for all groups, so the disabled texts must be
    // set after the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    QApplication::setPalette(p);
}

} // namespace Appearance
