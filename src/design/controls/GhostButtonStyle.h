#pragma once

#include <QAbstractButton>

// The quiet text button of a footer: medium 13-point text in a light grey with 16 points at
// each side, 34 points high; a faint white rounded rectangle appears behind it only while
// pressed. The whole rectangle takes the click, not only the text.
class GhostButtonStyle : public QAbstractButton {
public:
    explicit GhostButtonStyle(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};
