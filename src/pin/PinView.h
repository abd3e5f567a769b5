#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class PinController;

// What a pin shows: its image stretched to the window, a thin rim, a close button while
// the pointer is over it and, briefly, the zoom percentage. Mouse and keys go to the pin.
class PinView : public QWidget {
public:
    // `shadowed`: a compositor gives the window a shadow, which marks the pin's edge.
    PinView(PinController* controller, const QImage& image, bool shadowed,
            QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    const std::optional<QString>& badge() const { return badge_; }
    // Shows "<percent>%" in the middle for 0.9 s after the last call.
    void showZoomBadge(int percent);
    void setImage(const QImage& image);
    void setHovering(bool hovering);
    // The close button's rectangle (shown while hovering).
    static QRect closeButtonRect();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;

private:
    QPointer<PinController> controller_;
    QImage image_;
    bool shadowed_; // a compositor draws the window's shadow
    bool hovering_ = false;
    std::optional<QString> badge_;
    QTimer badgeWork_;
    // A window drag done by hand where no window manager moves the window.
    std::optional<QPoint> dragOffset_;
};
