#pragma once

#include <QAbstractButton>
#include <QColor>

// A button filled with a colour, 40 × 32 points unless given its own size; pressing it
// opens the colour picker.
class ColorWell : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent = nullptr);
    explicit ColorWell(QSize size, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize size_;
    QColor color_ = Qt::white;
};
