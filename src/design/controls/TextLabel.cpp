/*
 * Builds a label coloured through its own palette, which needs no style sheet; a given parent owns
 * the label.
 */
#include "design/controls/TextLabel.h"

#include <QLabel>

namespace TextLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace TextLabel
