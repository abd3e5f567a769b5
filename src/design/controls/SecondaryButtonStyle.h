#pragma once

#include <QAbstractButton>

// The secondary text button: light text, after an optional symbol, on a faint white pill
// with a hairline rim; dimmed while disabled.
class SecondaryButtonStyle : public QAbstractButton {
public:
    explicit SecondaryButtonStyle(const QString& text, qreal height = 30,
                                  QWidget* parent = nullptr);

    // A symbol (Symbols' name) drawn before the text; empty: none.
    void setSymbol(const QString& name);
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal height_;
    QString symbol_;
};
