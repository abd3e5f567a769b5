#pragma once

#include <QWidget>

// The application's icon (the window icon set at start-up), `size` points square.
class AppIconView : public QWidget {
public:
    explicit AppIconView(qreal size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
