/*
 * Feeds Qt's events for one screen's window into input_ and paints the result. Mouse and key
 * handlers return early unless the controller is there and running. refresh() then builds a scene
 * from controller and input state, compares it with what it remembered last time and schedules a
 * paint of the difference. prepareBackingStore() comes before setSnapshot() if the still is to be
 * copied ahead of the first paint. attach() and detach() bracket each further run of a reused
 * window.
 */
#include "capture/selection/SelectionView.h"

#include "capture/selection/OverlayCursor.h"
#include "capture/selection/SelectionOverlayController.h"
#include "core/ParallelBands.h"
#include "platform/overlay/MapExposeFilter.h"
#include "platform/window/WindowHints.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

// Reads paintsStill() once into opaque_. The attributes below depend on it and are not changed
// afterwards, so a view can serve only runs that want the same kind.
SelectionView::SelectionView(QScreen* screen, const QRectF& frame,
                             SelectionOverlayController* controller)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           WindowHints::bypassWindowManager | Qt::NoDropShadowWindowHint)
    , controller_(controller)
    , input_(controller, frame, screen)
    , opaque_(controller->paintsStill()) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (opaque_) {
        // The still covers every pixel: nothing needs clearing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    } else {
        // Gives the window an alpha channel and keeps Qt from filling it, so the desktop stays
        // visible wherever nothing is painted.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Without tracking, Qt reports moves only while a button is held, and the crosshair would
    // stand still.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen)
        setScreen(screen);
    // Rounds outwards, so a fractional frame is still covered: edges at 0.5 and 99.5 become 0 and
    // 100.
    setGeometry(frame.toAlignedRect());
    updateCursor();
}

// Rebuilds input_ for the new controller on the same frame and screen, and clears what painting
// and refreshing remember. The native window, its backing store and opaque_ stay as they are.
void SelectionView::attach(SelectionOverlayController* controller) {
    controller_ = controller;
    input_ = SelectionInput(controller, input_.frame(), input_.screen());
    snapshot_ = ScreenImage{};
    dimmedSnapshot_ = QImage();
    stillInPlace_ = false;
    lastDecorations_ = QRegion();
    lastSelection_ = std::nullopt;
    reportedShown_ = false;
    cameraCursor_ = controller->mode() != SelectionMode::window; // forces the cursor below
    updateCursor();
}

// Event handlers that arrive after this find a null controller and return. Dropping the images
// releases this view's hold on the stills while it waits for another run.
void SelectionView::detach() {
    hide();
    controller_ = nullptr;
    snapshot_ = ScreenImage{};
    dimmedSnapshot_ = QImage();
    stillInPlace_ = false;
}

// The dimmed copy belongs to the previous still and has to go with it. The full refresh is needed
// even when the still is already in the store, because veil and decorations are not.
void SelectionView::setSnapshot(const ScreenImage& still) {
    snapshot_ = still;
    dimmedSnapshot_ = QImage();
    stillInPlace_ = copyStillToBackingStore();
    refresh(true);
}

bool SelectionView::copyStillToBackingStore() {
    // The next paint covers the whole 4K screen: copying the still in bands on several
    // cores before it (while the server maps a new window) leaves that paint only the veil
    // and the decorations to draw.
    QBackingStore* store = opaque_ ? backingStore() : nullptr;
    const QImage& still = snapshot_.image;
    // Before the native window exists there is nothing to prepare; false leaves the still to the
    // first paint.
    if (!store || still.isNull() || !testAttribute(Qt::WA_WState_Created))
        return false;
    const QRect all(QPoint(0, 0), size());
    if (store->size() != all.size())
        store->resize(all.size());
    store->beginPaint(all);
    // Only a raster store paints into a QImage. For another device the cast gives null, and
    // nothing is copied.
    auto* image = dynamic_cast<QImage*>(store->paintDevice());
    // An opaque RGB32 pixel is the same word in premultiplied ARGB32.
    const bool sameWords = still.format() == QImage::Format_RGB32 && image &&
                           (image->format() == QImage::Format_RGB32 ||
                            image->format() == QImage::Format_ARGB32_Premultiplied);
    // Rows are copied byte for byte without scaling, so pixel sizes must agree: a 3840 by 2160
    // still does not fit a 1920 by 1080 store.
    const bool fits =
        sameWords && image->size() == still.size() && image->devicePixelRatio() == 1.0;
    if (fits) {
        // Row pointers are taken here, once: scanLine() may detach, which must not race.
        uchar* to = image->bits();
        const uchar* from = still.constBits();
        const qsizetype toStride = image->bytesPerLine();
        const qsizetype fromStride = still.bytesPerLine();
        // Four bytes per pixel, so a row 3840 wide takes 15360 bytes. The strides may be larger
        // and may differ, which is why rows are copied one at a time.
        const size_t rowBytes = size_t(still.width()) * 4;
        ParallelBands::run(still.height(), 256, [=](qsizetype begin, qsizetype end) {
            for (qsizetype y = begin; y < end; ++y)
                memcpy(to + y * toStride, from + y * fromStride, rowBytes);
        });
    }
    // Closes beginPaint() even when nothing was copied.
    store->endPaint();
    return fits;
}

// A null image or one of another size is ignored, and painting carries on without a dimmed copy.
// After detach() the still is empty, so a copy that arrives late does not match.
void SelectionView::setDimmedSnapshot(const QImage& dimmedStill) {
    // Same pixels as the veil painted over the still: nothing to repaint.
    if (!dimmedStill.isNull() && dimmedStill.size() == snapshot_.image.size())
        dimmedSnapshot_ = dimmedStill;
}

// Runs while the native window still exists; QWidget's destructor destroys it afterwards.
// internalWinId() reads the id without creating a window, as winId() could.
SelectionView::~SelectionView() {
    if (exposes_ && testAttribute(Qt::WA_WState_Created))
        exposes_->forget(internalWinId());
}

void SelectionView::prepareBackingStore() {
    create();
    // The first paint already covers the whole window; the server's Expose of the map
    // would only copy all of it to the screen a second time.
    exposes_ = controller_ ? controller_->exposeFilter() : nullptr;
    // The window has an id since create() but is not mapped yet, so watching starts before the
    // Expose it is meant for.
    if (exposes_)
        exposes_->watch(internalWinId());
    QBackingStore* store = backingStore();
    if (!store)
        return;
    const QRect all(QPoint(0, 0), size());
    store->resize(all.size());
    store->beginPaint(all);
    // The first paint covers every pixel, so what the touch leaves there never shows.
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
        ParallelBands::touchPages(image->bits(), image->sizeInBytes());
    store->endPaint();
}

// Uses controller_ untested, so callers check it first. The scene points into snapshot_, so it is
// built afresh for each use and must not outlive a change of the still.
SelectionScene SelectionView::scene() const {
    SelectionScene s;
    s.bounds = input_.bounds().size();
    s.origin = input_.frame().topLeft();
    s.mode = controller_->mode();
    s.allInOne = controller_->allInOne();
    s.hint = controller_->hint();
    s.showingRestoredArea = controller_->showingRestoredArea();
    s.hoveredWindow = controller_->hoveredWindow();
    s.selection = input_.selection;
    s.mouse = input_.mouse;
    s.showCrosshair = controller_->showsCrosshair();
    s.showMagnifier = controller_->showsMagnifier();
    s.snapshot = snapshot_.isNull() ? nullptr : &snapshot_;
    s.paintsStill = controller_->paintsStill();
    return s;
}

void SelectionView::refresh(bool everything) {
    if (!controller_ || !controller_->isRunning())
        return;
    const SelectionScene now = scene();
    const QRegion decorations = SelectionDrawing::decorations(now);
    const bool dims = now.mode == SelectionMode::area && now.selection.has_value();
    const bool dimmed = lastSelection_.has_value();
    // When the veil comes or goes, the change is not limited to a band, so the whole window is
    // repainted.
    if (everything || dims != dimmed) {
        update();
    } else {
        // The old decorations are included to be painted over, the new ones to be drawn.
        QRegion dirty = lastDecorations_ + decorations;
        if (dims && *now.selection != *lastSelection_) {
            // Only the band between the old and the new area changes its veil.
            const QRegion before(lastSelection_->toAlignedRect().adjusted(-1, -1, 1, 1));
            // The xor keeps what just one of the two areas covers. Growing from 100 by 100 to 150
            // by 100 at the same corner gives widened areas of 102 by 102 and 152 by 102, so a
            // band of 50 by 102 is repainted.
            const QRegion after(now.selection->toAlignedRect().adjusted(-1, -1, 1, 1));
            dirty += before.xored(after);
        }
        if (!dirty.isEmpty())
            update(dirty);
    }
    lastDecorations_ = decorations;
    // Left empty outside area mode even if a selection exists, so a return to area mode counts as
    // the veil appearing and repaints everything.
    lastSelection_ = dims ? now.selection : std::nullopt;
    updateCursor();
}

void SelectionView::updateCursor() {
    if (!controller_)
        return;
    const bool camera = controller_->mode() == SelectionMode::window;
    // WA_SetCursor is unset until the first setCursor(), so a new view gets its cross although
    // cameraCursor_ already starts as false.
    if (camera == cameraCursor_ && testAttribute(Qt::WA_SetCursor))
        return;
    cameraCursor_ = camera;
    setCursor(camera ? OverlayCursor::camera() : QCursor(Qt::CrossCursor));
}

void SelectionView::paintEvent(QPaintEvent* event) {
    if (!controller_)
        return;
    QPainter painter(this);
    SelectionScene now = scene();
    now.stillInPlace = stillInPlace_;
    // From here on the backing store holds decorations too: later paints draw the still.
    stillInPlace_ = false;
    SelectionDrawing::paint(painter, now, event->region(),
                            dimmedSnapshot_.isNull() ? nullptr : &dimmedSnapshot_);
    // Ends painting before shown() is emitted, so no slot runs while a painter is active on this
    // widget.
    painter.end();
    // Stays set until attach() clears it, so each run hears of this view once.
    if (!reportedShown_) {
        reportedShown_ = true;
        Q_EMIT shown();
    }
}

void SelectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Pointer decorations show before the first movement.
    const QPoint local = mapFromGlobal(QCursor::pos());
    // A pointer on another screen lies outside rect() and leaves input_.mouse as it was.
    if (rect().contains(local))
        input_.mouse = QPointF(local);
}

void SelectionView::enterEvent(QEnterEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    // Comes first so that the other views have forgotten the pointer before this one records it.
    controller_->pointerEntered(this);
    input_.mouse = event->position();
    refresh();
}

void SelectionView::leaveEvent(QEvent*) {
    if (!controller_ || !controller_->isRunning())
        return;
    input_.mouseExited();
    refresh();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    // Move events carry no single button(), so the held buttons tell a drag from a hover.
    if (event->buttons() & Qt::LeftButton)
        input_.mouseDragged(event->position(), event->modifiers());
    else
        input_.mouseMoved(event->position());
    refresh();
}

void SelectionView::mousePressEvent(QMouseEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    if (event->button() == Qt::RightButton) {
        input_.rightMouseDown();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    input_.mouseDown(event->position());
    refresh();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    if (event->button() != Qt::LeftButton)
        return;
    input_.mouseUp();
    // refresh() tests the run again, so it may follow an input call that ended it.
    refresh();
}

// Qt tells the main Return key from the keypad's Enter, and so does the result. Unlisted keys are
// still passed on, as other.
SelectionKey SelectionView::keyOf(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        return SelectionKey::space;
    case Qt::Key_Escape:
        return SelectionKey::escape;
    case Qt::Key_Return:
        return SelectionKey::returnKey;
    case Qt::Key_Enter:
        return SelectionKey::keypadEnter;
    case Qt::Key_Left:
        return SelectionKey::left;
    case Qt::Key_Right:
        return SelectionKey::right;
    case Qt::Key_Up:
        return SelectionKey::up;
    case Qt::Key_Down:
        return SelectionKey::down;
    default:
        return SelectionKey::other;
    }
}

void SelectionView::keyPressEvent(QKeyEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    // False means the key was not used; the base class then gets the event, and nothing is
    // repainted.
    if (!input_.keyDown(keyOf(event), event->isAutoRepeat(), event->modifiers())) {
        QWidget::keyPressEvent(event);
        return;
    }
    refresh();
}

void SelectionView::keyReleaseEvent(QKeyEvent* event) {
    if (!controller_ || !controller_->isRunning())
        return;
    // A held key can produce repeated releases as well; only the real one counts as letting go.
    if (event->isAutoRepeat())
        return;
    input_.keyUp(keyOf(event));
}
