#pragma once

#include <QWidget>

// A thin vertical separator, 1 point wide.
class DividerBar : public QWidget {
public:
    explicit DividerBar(qreal height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
