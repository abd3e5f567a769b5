#pragma once

#include <QAbstractButton>
#include <QColor>

// A 40 × 32 point button filled with a colour; pressing it opens the colour picker.
class ColorWell : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return QSize(40, 32); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_ = Qt::white;
};
