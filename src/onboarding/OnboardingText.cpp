/*
 * Makes the guide's labels through TextLabel::make(); heading() goes through label() with its font
 * and white fixed, then adds the bottom margin.
 */
#include "onboarding/OnboardingText.h"

#include "design/DS.h"
#include "design/controls/TextLabel.h"

#include <QLabel>

namespace OnboardingText {

QLabel* heading(const QString& text, QWidget* parent) {
    QLabel* l = label(text, DS::systemFont(17, QFont::Bold), Qt::white, parent);
    l->setContentsMargins(0, 0, 0, 2);
    return l;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return TextLabel::make(text, font, color, parent);
}

} // namespace OnboardingText
