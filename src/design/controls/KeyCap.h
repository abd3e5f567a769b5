#pragma once

#include <QWidget>

// One key of a shortcut: its name in semibold 13-point text on a faint rounded cap with a
// dark lip along its bottom edge.
class KeyCap : public QWidget {
public:
    explicit KeyCap(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Draws the cap at `scale` (and asks for that much room).
    void setScale(qreal scale);
    qreal scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF fullSize() const;

    QString text_;
    qreal scale_ = 1;
};
