#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate progress spinner of the small control size: a three-quarter ring that
// turns once a second while the spinner is shown. It turns only while visible, so a hidden
// spinner costs nothing.
class ProgressSpinner : public QWidget {
public:
    explicit ProgressSpinner(const QColor& tint, qreal diameter = 14, QWidget* parent = nullptr);

    QColor tint() const { return tint_; }
    // The ring's turn, in degrees.
    qreal angle() const { return angle_; }
    bool isTurning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor tint_;
    qreal diameter_;
    qreal angle_ = 0;
    QVariantAnimation* turn_;
};
