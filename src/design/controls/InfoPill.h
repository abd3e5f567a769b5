#pragma once

#include <QWidget>

// A short value such as a size or a count on a small dark pill, 19 points high.
class InfoPill : public QWidget {
public:
    explicit InfoPill(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};
