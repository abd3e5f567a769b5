#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The texts of the welcome guide's steps.
namespace OnboardingText {
// A step's heading: 17-point bold, 2 points of room below.
QLabel* heading(const QString& text, QWidget* parent);
// A label in `font` and `color`.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
} // namespace OnboardingText
