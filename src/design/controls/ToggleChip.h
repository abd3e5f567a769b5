#pragma once

#include <QAbstractButton>

class ControlAnimation;

// An icon toggle: `symbol` on an accent tint when on, `offSymbol` in grey when off. A
// disabled chip always looks off, at half opacity, while its accessibility value still
// reports the bound state.
class ToggleChip : public QAbstractButton {
public:
    ToggleChip(bool isOn, const QString& symbol, const QString& offSymbol, const QString& help,
               QWidget* parent = nullptr);

    // On and enabled.
    bool isLit() const { return isChecked() && isEnabled(); }
    QString displayedSymbol() const { return isLit() ? symbol_ : offSymbol_; }
    QColor symbolColor() const;
    // "On" or "Off", from the state alone.
    QString accessibilityValue() const { return isChecked() ? "On" : "Off"; }

    QSize sizeHint() const override { return QSize(36, 34); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void syncAccessibility();

    QString symbol_;
    QString offSymbol_;
    ControlAnimation* lit_;
};
