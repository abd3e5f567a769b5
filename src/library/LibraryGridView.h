#pragma once

#include "library/LibraryCellPainter.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>

class LibraryModel;
class LibraryThumbnailCache;
class QMenu;

// The Library grid: adaptive columns 210 to 272 points wide, 18 points apart, rows 22 points
// apart, 22 points of padding. Only the cells in view are painted, and only their thumbnails
// are asked for; item geometry is arithmetic, so 10 000 items lay out at once.
class LibraryGridView : public QAbstractItemView {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const HistoryItem&)> open;
        std::function<QMenu*(const HistoryItem&, QWidget* parent)> menu;
        std::function<void(const HistoryItem&)> openInStudio;
        std::function<void(const HistoryItem&)> toggleFavorite;
    };

    LibraryGridView(LibraryModel& model, LibraryThumbnailCache& thumbnails,
                    QWidget* parent = nullptr);

    void setActions(Actions actions) { actions_ = std::move(actions); }

    // The selected item: drawn as selected while it is in the grid; cleared only by
    // clearSelectedItem() (a scope change), never by a search or a deletion.
    const std::optional<QUuid>& selectedItem() const { return selected_; }
    void setSelectedItem(std::optional<QUuid> id);
    std::optional<QUuid> hoveredItem() const;

    // Layout.
    int columnCount() const;
    qreal columnWidth() const;
    // 18 points, more where the columns are at their widest and still leave room.
    qreal columnSpacing() const;
    qreal cellHeight() const;
    // The cell of a row, in viewport coordinates.
    QRectF cellRect(int row) const;
    // The rows with at least one pixel in view.
    std::pair<int, int> visibleRows() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // The context menu of a row, as the right button would open it (tests read it).
    QMenu* contextMenuFor(int row);

Q_SIGNALS:
    void selectedItemChanged();

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowAt(QPointF point) const;
    void setHoverRow(int row);
    // Starts the drag of a row; false while a media item's drag copy is still being made.
    bool startItemDrag(int row);
    void prepareDragCopy(const HistoryItem& item);
    void modelRefreshed();

    LibraryModel& model_;
    LibraryThumbnailCache& thumbnails_;
    Actions actions_;
    std::optional<QUuid> selected_;
    int hoverRow_ = -1;
    int pressRow_ = -1;
    LibraryCellPainter::Button pressButton_ = LibraryCellPainter::Button::none;
    QPoint pressPos_;
    // Media leave by drag as a named copy (MediaFiles::temporaryCopy), made on a worker
    // when the cell is pressed and reused for later drags: library path → copy.
    QHash<QString, QString> dragCopies_;
    QSet<QString> copying_;
    QTimer spinner_;
    qreal spinnerAngle_ = 0;
};
