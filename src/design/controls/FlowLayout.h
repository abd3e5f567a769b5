#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>
#include <limits>
#include <optional>
#include <vector>

// Places items left to right and wraps them onto further rows when the width runs out, like
// words in a paragraph. Items keep their ideal size; the first item of a row is always
// placed, so an item wider than the layout gets a row of its own.
class FlowLayout : public QLayout {
public:
    struct Row {
        std::vector<int> indices;
        qreal width = 0;  // including the gaps
        qreal height = 0; // the tallest item
    };

    // The rows for `width` (+infinity puts everything on one row).
    static std::vector<Row> arrange(qreal width, const std::vector<QSizeF>& sizes, qreal spacing);
    // The size the layout wants: the proposed width when there is one, else the widest row;
    // the rows' heights plus the gaps between them.
    static QSizeF sizeThatFits(std::optional<qreal> width, const std::vector<QSizeF>& sizes,
                               qreal spacing);
    // Top-left positions of every item in `bounds`; items are centred vertically in their row.
    static std::vector<QPointF> place(const QRectF& bounds, const std::vector<QSizeF>& sizes,
                                      qreal spacing);

    explicit FlowLayout(qreal spacing = 8, QWidget* parent = nullptr);
    ~FlowLayout() override;

    qreal flowSpacing() const { return spacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;

    QList<QLayoutItem*> items_;
    qreal spacing_;
};
