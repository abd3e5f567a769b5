/*
 * Lays out the model's items as a vertically scrolling grid of equal-height cells and turns mouse
 * input into selection, button actions, drags and context menus. Nothing about the layout is
 * cached: cellRect and visibleRows derive it from the viewport, the scroll value and the query,
 * and painting and hit testing both rely on them. Hover and press are remembered as row numbers
 * and dropped when the model refreshes, while the selection is kept by id and so outlives a
 * reordering. A press records its row and button, and the move and release handlers read that
 * record to start a drag or fire a button.
 */
#include "library/LibraryGridView.h"

#include "design/DS.h"
#include "history/HistoryStore.h"
#include "library/LibraryModel.h"
#include "library/LibraryThumbnailCache.h"

#include "util/MediaFiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QtConcurrent>
#include <cmath>

namespace {

constexpr qreal kPadding = 22;
constexpr qreal kColumnSpacing = 18;
constexpr qreal kRowSpacing = 22;
constexpr qreal kMinColumn = 210;
constexpr qreal kMaxColumn = 272;
constexpr int kSpinnerMilliseconds = 50;

} // namespace

LibraryGridView::LibraryGridView(LibraryModel& model, LibraryThumbnailCache& thumbnails,
                                 QWidget* parent)
    : QAbstractItemView(parent)
    , model_(model)
    , thumbnails_(thumbnails) {
    setModel(&model_);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    // The selection is the single id in selected_, so Qt's own index-based selection is switched
    // off.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    // The grid paints its own ground, so scrolling blits the viewport and paints only the
    // strip that comes into view.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&model_, &LibraryModel::refreshed, this, &LibraryGridView::modelRefreshed);
    // A finished thumbnail repaints the whole viewport; paintEvent then asks the cache again for
    // the cells it draws and picks the picture up.
    connect(&thumbnails_, &LibraryThumbnailCache::thumbnailReady, viewport(),
            qOverload<>(&QWidget::update));
    spinner_.setInterval(kSpinnerMilliseconds);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, 600 ms at the 50 ms interval, and fmod
        // brings 360 back to 0.
        spinnerAngle_ = std::fmod(spinnerAngle_ + 30, 360);
        viewport()->update();
    });
}

void LibraryGridView::setSelectedItem(std::optional<QUuid> id) {
    // Setting the same id again emits nothing, so a listener that writes the selection back does
    // not cause a loop.
    if (selected_ == id)
        return;
    selected_ = id;
    viewport()->update();
    Q_EMIT selectedItemChanged();
}

std::optional<QUuid> LibraryGridView::hoveredItem() const {
    // A row left over from a longer list yields nullopt instead of an out-of-range lookup.
    if (hoverRow_ < 0 || hoverRow_ >= model_.rowCount())
        return std::nullopt;
    return model_.item(hoverRow_).id;
}

// Fits as many minimum-width columns as possible. n columns take n × 210 + (n − 1) × 18, so one
// spacing is added before dividing by 228: a viewport 900 wide leaves 856 between the paddings,
// and 874 / 228 = 3.8 gives three columns. The result is at least 1 even at zero width, which the
// divisions by the column count depend on.
int LibraryGridView::columnCount() const {
    const qreal available = viewport()->width() - 2 * kPadding;
    return std::max(1,
                    static_cast<int>((available + kColumnSpacing) / (kMinColumn + kColumnSpacing)));
}

qreal LibraryGridView::columnWidth() const {
    const int n = columnCount();
    const qreal available = viewport()->width() - 2 * kPadding;
    const qreal width = (available - kColumnSpacing * (n - 1)) / n;
    // The lower bound falls below 210 when not even one column fits, so a lone column shrinks with
    // the viewport. In the 900-wide example (856 − 36) / 3 = 273.3 is cut to 272.
    return std::clamp(width, std::min(kMinColumn, std::max(available, 1.0)), kMaxColumn);
}

qreal LibraryGridView::columnSpacing() const {
    const int n = columnCount();
    if (n < 2)
        return kColumnSpacing;
    // Where n columns would be wider than their maximum and n + 1 narrower than their
    // minimum, the columns keep their maximum and the room left over widens the gaps, so
    // that the columns still reach from one padding to the other.
    const qreal available = viewport()->width() - 2 * kPadding;
    // In the same example 856 − 3 × 272 = 40 is shared by two gaps, so each grows from 18 to 20.
    return std::max(kColumnSpacing, (available - n * columnWidth()) / (n - 1));
}

qreal LibraryGridView::cellHeight() const {
    return LibraryCellPainter::height(!model_.query().isEmpty());
}

QRectF LibraryGridView::cellRect(int row) const {
    const int n = columnCount();
    const int line = row / n;
    const int column = row % n;
    return QRectF(kPadding + column * (columnWidth() + columnSpacing()),
                  kPadding + line * (cellHeight() + kRowSpacing) - verticalOffset(), columnWidth(),
                  cellHeight());
}

// Returns an inclusive range made of whole lines. An empty model gives {0, -1}, and an offset
// beyond the content gives a first row one past the last, so callers' loops run zero times in both
// cases.
std::pair<int, int> LibraryGridView::visibleRows() const {
    const int count = model_.rowCount();
    if (count == 0)
        return {0, -1};
    const qreal pitch = cellHeight() + kRowSpacing;
    // The first line starts below the padding, so at offset 0 this is −22 and the line number
    // comes out as −1, hence the clamps to 0.
    const qreal top = verticalOffset() - kPadding;
    const int firstLine = std::max(0, static_cast<int>(std::floor(top / pitch)));
    const int lastLine =
        std::max(0, static_cast<int>(std::floor((top + viewport()->height()) / pitch)));
    const int n = columnCount();
    return {std::min(firstLine * n, count), std::min((lastLine + 1) * n, count) - 1};
}

QRect LibraryGridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    return cellRect(index.row()).toAlignedRect();
}

// Scrolls only as far as needed to show the cell with a padding's margin, whatever hint is passed;
// a cell already in full view causes no movement.
void LibraryGridView::scrollTo(const QModelIndex& index, ScrollHint) {
    if (!index.isValid())
        return;
    const QRectF r = cellRect(index.row());
    if (r.top() < 0)
        verticalScrollBar()->setValue(verticalOffset() + static_cast<int>(r.top() - kPadding));
    else if (r.bottom() > viewport()->height())
        verticalScrollBar()->setValue(
            verticalOffset() + static_cast<int>(r.bottom() - viewport()->height() + kPadding));
}

// Only visible cells are tested, and a point in a gap or in the padding belongs to none, which
// gives −1.
int LibraryGridView::rowAt(QPointF point) const {
    const auto [first, last] = visibleRows();
    for (int row = first; row <= last; ++row) {
        if (cellRect(row).contains(point))
            return row;
    }
    return -1;
}

QModelIndex LibraryGridView::indexAt(const QPoint& point) const {
    const int row = rowAt(point);
    return row < 0 ? QModelIndex() : model_.index(row);
}

int LibraryGridView::verticalOffset() const {
    return verticalScrollBar()->value();
}

void LibraryGridView::updateGeometries() {
    // Rounds up to whole lines: 7 items in three columns give (7 + 2) / 3 = 3.
    const int lines = (model_.rowCount() + columnCount() - 1) / columnCount();
    const qreal content =
        lines == 0 ? 0 : 2 * kPadding + lines * cellHeight() + (lines - 1) * kRowSpacing;
    verticalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::ceil(content)) - viewport()->height()));
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setPageStep(viewport()->height());
    QAbstractItemView::updateGeometries();
}

void LibraryGridView::scrollContentsBy(int dx, int dy) {
    // The scroll bar already holds its new value here, so cellRect agrees with the shifted pixels.
    viewport()->scroll(dx, dy);
}

void LibraryGridView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

// A press still held when the model refreshes loses its row, so its release fires no button and
// further movement starts no drag.
void LibraryGridView::modelRefreshed() {
    hoverRow_ = -1;
    pressRow_ = -1;
    updateGeometries();
    viewport()->update();
}

void LibraryGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The viewport is declared opaque, so Qt does not clear it first; without this fill old pixels
    // would remain between the cells.
    painter.fillRect(event->rect(), DS::Graphite::g850);
    // Cells reach a little beyond their rectangle (selection glow, hover lift and shadow).
    const QRectF dirty = QRectF(event->rect()).adjusted(-24, -24, 24, 24);
    const auto [first, last] = visibleRows();
    const qreal dpr = devicePixelRatioF();
    bool loading = false;
    for (int row = first; row <= last; ++row) {
        const HistoryItem& item = model_.item(row);
        const QRectF cell = cellRect(row);
        if (!dirty.intersects(cell))
            continue;
        const QRectF box = LibraryCellPainter::pictureBox(cell, item);
        LibraryCellPainter::State state;
        state.selected = selected_ == item.id;
        state.hovering = row == hoverRow_;
        state.query = model_.query();
        state.spinnerAngle = spinnerAngle_;
        const QString path = model_.store().filePath(item);
        const auto source = item.kind == CaptureKind::recording
                                ? LibraryThumbnailCache::Source::video
                                : LibraryThumbnailCache::Source::image;
        // The size is requested in device pixels: a box of 100 × 50 at a ratio of 2 asks for 200 ×
        // 100.
        state.thumb = thumbnails_.thumbnail(path, source, LibraryCellPainter::fit(item),
                                            (box.size() * dpr).toSize(), dpr);
        loading = loading || state.thumb.state == LibraryThumbnailCache::Thumb::State::loading;
        LibraryCellPainter::paint(painter, cell, item, state);
    }
    // The timer's ticks cause repaints, and a repaint that meets no loading thumbnail stops it.
    // Calling start on a running timer would begin its interval anew, so frequent repaints could
    // hold off the tick; the isActive check prevents that.
    if (loading && !spinner_.isActive())
        spinner_.start();
    else if (!loading && spinner_.isActive())
        spinner_.stop();
}

void LibraryGridView::setHoverRow(int row) {
    if (row == hoverRow_)
        return;
    hoverRow_ = row;
    viewport()->update();
}

void LibraryGridView::mousePressEvent(QMouseEvent* event) {
    pressRow_ = rowAt(event->position());
    pressPos_ = event->position().toPoint();
    pressButton_ = LibraryCellPainter::Button::none;
    if (pressRow_ < 0 || event->button() != Qt::LeftButton)
        return;
    const HistoryItem& item = model_.item(pressRow_);
    pressButton_ = LibraryCellPainter::buttonAt(cellRect(pressRow_), item, pressRow_ == hoverRow_,
                                                event->position());
    // A press on a control waits for the release, while a press elsewhere selects at once and
    // gives the drag copy a head start before the pointer has moved far enough.
    if (pressButton_ == LibraryCellPainter::Button::none) {
        setSelectedItem(item.id);
        prepareDragCopy(item);
    }
}

void LibraryGridView::mouseMoveEvent(QMouseEvent* event) {
    setHoverRow(rowAt(event->position()));
    if (!(event->buttons() & Qt::LeftButton) || pressRow_ < 0 ||
        pressButton_ != LibraryCellPainter::Button::none)
        return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() >=
        QApplication::startDragDistance()) {
        // While the copy is still being made this returns false and pressRow_ stays set, so the
        // next mouse move tries again.
        if (startItemDrag(pressRow_))
            pressRow_ = -1;
    }
}

void LibraryGridView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position());
    // A button fires only when released on the same row and control it was pressed on, so sliding
    // off cancels it.
    if (row >= 0 && row == pressRow_ && pressButton_ != LibraryCellPainter::Button::none) {
        // Held by value, because the action may change the model while it runs.
        const HistoryItem item = model_.item(row);
        const auto button =
            LibraryCellPainter::buttonAt(cellRect(row), item, true, event->position());
        if (button == pressButton_ && button == LibraryCellPainter::Button::studio &&
            actions_.openInStudio)
            actions_.openInStudio(item);
        if (button == pressButton_ && button == LibraryCellPainter::Button::favorite &&
            actions_.toggleFavorite)
            actions_.toggleFavorite(item);
    }
    pressRow_ = -1;
    pressButton_ = LibraryCellPainter::Button::none;
}

void LibraryGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(event->position());
    if (row < 0 || event->button() != Qt::LeftButton)
        return;
    const HistoryItem item = model_.item(row);
    if (LibraryCellPainter::buttonAt(cellRect(row), item, true, event->position()) !=
        LibraryCellPainter::Button::none)
        return;
    setSelectedItem(item.id);
    if (actions_.open)
        actions_.open(item);
}

// Copies a media file on a worker thread so that pressing a large recording does not block the
// interface. A path sits in copying_ during the copy and becomes a key of dragCopies_ afterwards;
// checking both keeps repeated presses from starting a second copy. The worker captures only the
// path, and the continuation runs on this object's thread, so the two containers need no lock.
void LibraryGridView::prepareDragCopy(const HistoryItem& item) {
    if (!CaptureKinds::isMedia(item.kind))
        return;
    const QString path = model_.store().filePath(item);
    if (path.isEmpty() || dragCopies_.contains(path) || copying_.contains(path))
        return;
    copying_.insert(path);
    QtConcurrent::run([path] {
        return MediaFiles::temporaryCopy(path);
    }).then(this, [this, path](const std::optional<QString>& copy) {
        copying_.remove(path);
        // No copy (an unreadable file): the drag carries the library file's name alone.
        dragCopies_.insert(path, copy.value_or(path));
    });
}

// False means only that the copy is not ready and the caller should retry; true means the press is
// used up, even if the row no longer exists.
bool LibraryGridView::startItemDrag(int row) {
    if (row < 0 || row >= model_.rowCount())
        return true;
    const HistoryItem item = model_.item(row);
    QString path = model_.store().filePath(item);
    if (CaptureKinds::isMedia(item.kind)) {
        if (copying_.contains(path))
            return false;
        path = dragCopies_.value(path, path);
    }
    auto* mime = new QMimeData;
    if (!path.isEmpty() && QFileInfo::exists(path))
        mime->setUrls({QUrl::fromLocalFile(path)});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Copy is the sole action offered, so a drop target is not invited to move the file. The call
    // returns once the drag has ended.
    drag->exec(Qt::CopyAction);
    return true;
}

void LibraryGridView::leaveEvent(QEvent* event) {
    // No further move events arrive once the pointer is outside, so the hover has to be cleared
    // here.
    setHoverRow(-1);
    QAbstractItemView::leaveEvent(event);
}

QMenu* LibraryGridView::contextMenuFor(int row) {
    if (row < 0 || row >= model_.rowCount() || !actions_.menu)
        return nullptr;
    // The menu acts on a copy of the item as it is now.
    return actions_.menu(model_.item(row), this);
}

void LibraryGridView::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos());
    QMenu* menu = contextMenuFor(row);
    if (!menu)
        return;
    // popup returns while the menu is still open, so the menu is left to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Bypasses QAbstractItemView's handler, which would use the arrows to move a current index.
void LibraryGridView::keyPressEvent(QKeyEvent* event) {
    // Return, Delete and the arrows do nothing special here; scrolling keys still scroll.
    QAbstractScrollArea::keyPressEvent(event);
}
