#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Plain text in a given font and colour, for views that set their own type.
namespace TextLabel {
QLabel* make(const QString& text, const QFont& font, const QColor& color,
             QWidget* parent = nullptr);
} // namespace TextLabel
