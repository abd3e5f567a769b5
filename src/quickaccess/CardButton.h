#pragma once

#include <QAbstractButton>

// The symbol buttons over a hovered card. `corner`: a 24 × 24 circle with a bold 10.5-point
// symbol (close, pin, Studio). `square`: a 28 × 28 rounded square with an 11.5-point symbol
// whose fill lightens while the pointer is over it (annotate, text, redact, trim).
// X11 has no backdrop blur: a dark fill stands in for the ultra-thin material.
class CardButton : public QAbstractButton {
public:
    enum class Shape { corner, square };

    CardButton(Shape shape, const QString& symbol, const QString& help, QWidget* parent = nullptr);

    Shape shape() const { return shape_; }
    QString symbol() const { return symbol_; }
    bool isHovered() const { return hover_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Shape shape_;
    QString symbol_;
    bool hover_ = false;
};
