#pragma once

#include <QWidget>

// A section heading: the text in capitals, 10.5-point semibold grey with 0.8 tracking.
class SectionLabel : public QWidget {
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
    QString displayedText() const { return text_.toUpper(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};
