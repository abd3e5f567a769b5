#pragma once

#include <QColor>
#include <QWidget>

// A symbol (Symbols' name) drawn at a fixed size, in the palette's text colour unless it is
// given one: the icon beside a line of text.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString& symbol, qreal size, QWidget* parent = nullptr);
    SymbolLabel(const QString& symbol, qreal size, const QColor& color, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    qreal size_;
    QColor color_; // invalid: the palette's
};
