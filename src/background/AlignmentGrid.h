#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

// One cell of the alignment grid: an 18 × 14 rounded rectangle, the accent gradient when it
// is the current alignment.
class AlignmentCell : public QAbstractButton {
public:
    AlignmentCell(int column, int row, QWidget* parent = nullptr);
    int column() const { return column_; }
    int row() const { return row_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return QSize(18, 14); }

    // "Align top right", "Align middle center", …
    static QString accessibilityLabel(int column, int row);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int column_, row_;
    bool current_ = false;
};

// Three rows of three cells, 4 points apart: where the frame sits on a larger canvas.
class AlignmentGrid : public QWidget {
    Q_OBJECT
public:
    explicit AlignmentGrid(QWidget* parent = nullptr);
    // Marks the cell of this column and row (none for values outside 0…2).
    void setAlignment(qint64 column, qint64 row);
    AlignmentCell* cell(int column, int row) const;

Q_SIGNALS:
    void picked(int column, int row);

private:
    QList<AlignmentCell*> cells_; // row by row
};
