#pragma once

#include <QImage>
#include <QWidget>

// A desktop-icon cover: a window that shows a picture scaled to fill it, centred, the
// overflow of the longer side cut off; plain black without a picture.
class AspectFillImageView : public QWidget {
public:
    explicit AspectFillImageView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QImage image() const { return image_; }
    // Repaints with the new picture.
    void setImage(const QImage& image);

    // Where a picture of `image` size is drawn in `bounds`: scaled by the larger of the two
    // ratios and centred.
    static QRectF fillRect(const QSizeF& image, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
