#pragma once

#include <QAbstractButton>
#include <functional>

// A fill button of a background inspector: its picture clipped to a rounded rectangle, and an
// accent ring 3 points outside it when selected. The annotation inspector's tiles are 40 × 32
// points with a faint white rim; other inspectors give their own tile.
class BackgroundSwatch : public QAbstractButton {
public:
    using Content = std::function<void(QPainter&, const QRectF&)>;

    // The picture's size in points, the radius of its clip, and whether a faint white rim
    // is drawn just inside it.
    struct Tile {
        int width = 40;
        int height = 32;
        qreal radius = 8;
        bool rim = true;
    };

    BackgroundSwatch(Content content, const QString& toolTip, QWidget* parent = nullptr);
    BackgroundSwatch(Content content, const QString& toolTip, const Tile& tile,
                     QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const Tile& tile() const { return tile_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int width = 40;
    static constexpr int height = 32;
    // Room around the swatch for the selection ring.
    static constexpr int ringReach = 3;

    // Pictures: a linear gradient of the "#RRGGBB" stops from the top-leading to the
    // bottom-trailing corner, evenly spaced, leaving out stops that do not parse; a symbol of
    // `size` points centred on a plain ground.
    static Content gradient(const QStringList& stops);
    static Content symbol(const QString& name, qreal size, const QColor& color,
                          const QColor& ground);

    // The selection ring around a tile at `box`: 3 points outside it, a 2-point line drawn
    // inside its bounds. Shared by tiles that are not swatches (a colour well).
    static void paintRing(QPainter& p, const QRectF& box);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Content content_;
    Tile tile_;
    bool selected_ = false;
};
