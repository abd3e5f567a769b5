#pragma once

#include <QAbstractButton>

// The secondary text button: light text on a faint white pill with a hairline rim.
class SecondaryButtonStyle : public QAbstractButton {
public:
    explicit SecondaryButtonStyle(const QString& text, qreal height = 30,
                                  QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal height_;
};
