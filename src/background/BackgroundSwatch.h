#pragma once

#include <QAbstractButton>
#include <functional>

// A 40 × 32 point fill button of the background inspector: its picture clipped to a rounded
// rectangle with a faint white rim, and an accent ring 3 points outside it when selected.
class BackgroundSwatch : public QAbstractButton {
public:
    using Content = std::function<void(QPainter&, const QRectF&)>;

    BackgroundSwatch(Content content, const QString& toolTip, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int width = 40;
    static constexpr int height = 32;
    // Room around the swatch for the selection ring.
    static constexpr int ringReach = 3;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Content content_;
    bool selected_ = false;
};
