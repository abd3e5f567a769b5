#pragma once

#include <QAbstractButton>
#include <QColor>

// One colour swatch of the style popover: a 24-point dot with a faint inner rim and, while
// it is the document's colour (same "#RRGGBB"), an accent ring 4 points outside it.
class AnnotateToolbarColorDot : public QAbstractButton {
public:
    explicit AnnotateToolbarColorDot(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    bool isRinged() const { return ringed_; }
    // Rings the dot when `current` has the dot's hex form.
    void setCurrent(const QColor& current);

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    bool ringed_ = false;
};
