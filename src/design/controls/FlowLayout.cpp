/*
 * Wraps items into rows with static functions that work on plain sizes, which the QLayout
 * overrides feed with the items' size hints. arrange decides the rows for both measuring and
 * placing, so the height promised by heightForWidth uses the same breaks as setGeometry. Margins
 * are dealt with only in the overrides.
 */
#include "design/controls/FlowLayout.h"

#include <QWidget>
#include <cmath>

std::vector<FlowLayout::Row> FlowLayout::arrange(qreal width, const std::vector<QSizeF>& sizes,
                                                 qreal spacing) {
    std::vector<Row> rows(1);
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF s = sizes[i];
        // With width 100 and spacing 8, items 40, 40 and 30 wide break before the third: 40 + 8 +
        // 40 = 88 fits, 88 + 8 + 30 = 126 does not. An empty row skips the test, so an oversized
        // item cannot cause endless or blank rows.
        if (!rows.back().indices.empty() && width < rows.back().width + spacing + s.width())
            rows.emplace_back();
        Row& row = rows.back();
        row.width += row.indices.empty() ? s.width() : s.width() + spacing;
        row.height = std::max(row.height, s.height());
        row.indices.push_back(i);
    }
    // Without items the initial row is still empty and is dropped, giving no rows.
    if (rows.back().indices.empty())
        rows.pop_back();
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<qreal> width, const std::vector<QSizeF>& sizes,
                                qreal spacing) {
    const auto rows =
        arrange(width.value_or(std::numeric_limits<qreal>::infinity()), sizes, spacing);
    qreal w = 0, h = 0;
    for (const Row& r : rows) {
        w = std::max(w, r.width);
        h += r.height;
    }
    // Gaps lie only between rows: heights 20 and 10 with spacing 8 make 38. The check avoids a
    // size of 0 minus 1, which would wrap around.
    if (!rows.empty())
        h += spacing * qreal(rows.size() - 1);
    return QSizeF(width.value_or(w), h);
}

std::vector<QPointF> FlowLayout::place(const QRectF& bounds, const std::vector<QSizeF>& sizes,
                                       qreal spacing) {
    std::vector<QPointF> positions(sizes.size());
    qreal y = bounds.top();
    for (const Row& row : arrange(bounds.width(), sizes, spacing)) {
        qreal x = bounds.left();
        for (int i : row.indices) {
            positions[i] = QPointF(x, y + (row.height - sizes[i].height()) / 2);
            x += sizes[i].width() + spacing;
        }
        y += row.height + spacing;
    }
    return positions;
}

FlowLayout::FlowLayout(qreal spacing, QWidget* parent)
    : QLayout(parent)
    , spacing_(spacing) {}

FlowLayout::~FlowLayout() {
    // The layout owns its items; taking each one out before deleting it leaves no dangling pointer
    // in the list.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Gives null for an index out of range, which is how Qt's loops over a layout find its end.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

std::vector<QSizeF> FlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    sizes.reserve(items_.size());
    for (QLayoutItem* item : items_)
        sizes.push_back(item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const qreal inner = width - m.left() - m.right();
    // The margins come off the width before wrapping and go back onto the height afterwards.
    return int(std::ceil(sizeThatFits(inner, itemSizes(), spacing_).height())) + m.top() +
           m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSizeF s = sizeThatFits(std::nullopt, itemSizes(), spacing_);
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height()))).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    QSize s;
    // Wide enough for the widest single item, since the others can wrap below it.
    for (QLayoutItem* item : items_)
        s = s.expandedTo(item->minimumSize());
    return s.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRectF inner = QRectF(rect).marginsRemoved(contentsMargins());
    const auto sizes = itemSizes();
    const auto positions = place(inner, sizes, spacing_);
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(QRectF(positions[i], sizes[i]).toRect());
}
