/*
 * Draws and runs a three-by-three picker. A click only emits the cell's column and row; the
 * highlight moves when the owner answers with setAlignment, so the grid shows the alignment it was
 * last given and not the last click.
 */
#include "background/AlignmentGrid.h"

#include "design/DS.h"

#include <QGridLayout>
#include <QPainter>
#include <algorithm>

AlignmentCell::AlignmentCell(int column, int row, QWidget* parent)
    : QAbstractButton(parent)
    , column_(column)
    , row_(row) {
    setFixedSize(sizeHint());
    setAccessibleName(accessibilityLabel(column, row));
    setCursor(Qt::PointingHandCursor);
}

QString AlignmentCell::accessibilityLabel(int column, int row) {
    static const char* const rows[] = {"top", "middle", "bottom"};
    static const char* const columns[] = {"left", "center", "right"};
    // Out-of-range values take the nearest name, so column 5 reads as "right".
    return QStringLiteral("Align %1 %2")
        .arg(QLatin1String(rows[std::clamp(row, 0, 2)]),
             QLatin1String(columns[std::clamp(column, 0, 2)]));
}

void AlignmentCell::setCurrent(bool current) {
    if (current_ == current)
        return;
    current_ = current;
    update();
}

void AlignmentCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QPainterPath shape = DS::continuousRoundedRect(box, 3.5);
    if (current_)
        p.fillPath(shape, DS::accentGradient(box));
    else
        p.fillPath(shape, QColor(255, 255, 255, 31));
}

AlignmentGrid::AlignmentGrid(QWidget* parent)
    : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Rows form the outer loop, so cells_ fills in the order that cell() relies on for its index.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            auto* c = new AlignmentCell(column, row, this);
            grid->addWidget(c, row, column);
            cells_.append(c);
            connect(c, &QAbstractButton::clicked, this,
                    [this, column, row] { Q_EMIT picked(column, row); });
        }
}

void AlignmentGrid::setAlignment(qint64 column, qint64 row) {
    // Every cell is told, which clears the old mark along with setting the new one. The comparison
    // is made in 64 bits, so a large stored value cannot wrap round to a valid cell.
    for (AlignmentCell* c : cells_)
        c->setCurrent(c->column() == column && c->row() == row);
}

AlignmentCell* AlignmentGrid::cell(int column, int row) const {
    if (column < 0 || column > 2 || row < 0 || row > 2)
        return nullptr;
    // Column 2 of row 1 is entry 1 * 3 + 2 = 5.
    return cells_[row * 3 + column];
}
