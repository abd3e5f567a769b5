#pragma once

#include <QAbstractButton>

class ControlAnimation;

// The icon button of toolbars and bars: a symbol on a rounded square that lights up with the
// accent gradient when active, a soft accent tint when tinted, and a faint fill on hover.
class ToolButton : public QAbstractButton {
public:
    ToolButton(const QString& symbol, const QString& help, bool active = false, bool tinted = false,
               qreal size = 30, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool isActive() const { return active_; }
    bool isTinted() const { return tinted_; }
    bool isHovered() const { return hover_; }
    void setSymbol(const QString& symbol);
    void setActive(bool active);
    void setTinted(bool tinted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString symbol_;
    bool active_;
    bool tinted_;
    qreal size_;
    bool hover_ = false;
    ControlAnimation* activeAnim_;
};
