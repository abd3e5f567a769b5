/*
 * Receives the widget's events and hands them on: the mouse to pointer_, text edits to
 * textEditor_, drops to drop_, painting to painter_, and key commands mostly to the document. The
 * document holds the marks, and its signals lead back here to a repaint. state_ holds what belongs
 * to the canvas alone, such as the pending crop and the open text edit, and the helpers work on it
 * too. mapping() is built anew on each call, so it fits the current size and bottom band. Undo,
 * redo and a change of tool first commit an open text edit.
 */
#include "annotate/canvas/AnnotateCanvasView.h"

#include "annotate/canvas/AnnotateCanvasDrop.h"
#include "annotate/canvas/AnnotateCanvasTextEditor.h"
#include "annotate/document/AnnotateDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

AnnotateCanvasView::AnnotateCanvasView(AnnotateDocument& doc, QWidget* parent)
    : QWidget(parent)
    , doc_(doc)
    , pointer_(*this)
    , textEditor_(new AnnotateCanvasTextEditor(*this))
    , drop_(new AnnotateCanvasDrop(doc, this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the cursor shape could not
    // follow a hovering mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer clears the background, so painting has to cover the whole updated region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Every change of what is shown repaints; changes within one turn repaint once.
    for (auto signal : {&AnnotateDocument::baseChanged, &AnnotateDocument::annotationsChanged,
                        &AnnotateDocument::selectionChanged, &AnnotateDocument::backgroundChanged,
                        &AnnotateDocument::cropAspectChanged, &AnnotateDocument::textLinesChanged})
        connect(&doc_, signal, this, &AnnotateCanvasView::documentChanged);
    connect(&doc_, &AnnotateDocument::toolChanged, this, &AnnotateCanvasView::toolChanged);
    connect(drop_, &AnnotateCanvasDrop::dropFinished, this, [this] { update(); });
}

AnnotateCanvasView::~AnnotateCanvasView() {
    // Disconnecting here, while the members still exist, keeps a document signal from reaching a
    // partly destroyed view.
    doc_.disconnect(this);
}

AnnotateCanvasMapping AnnotateCanvasView::mapping() const {
    // The page's margin already keeps part of the band clear.
    const double band = std::max(0.0, bottomBand_ - AnnotateCanvasMapping::margin);
    // If the margin were 20, a band of 60 would take another 40 from the bottom, and a band of 12
    // nothing.
    return AnnotateCanvasMapping::make(doc_, QRectF(rect()).adjusted(0, 0, 0, -band));
}

void AnnotateCanvasView::setBottomBand(int height) {
    if (height == bottomBand_)
        return;
    bottomBand_ = height;
    // A new band can move and rescale the page, and an open text field has to follow.
    textEditor_->reposition();
    update();
}

QLineEdit* AnnotateCanvasView::textField() const {
    return textEditor_->field();
}

void AnnotateCanvasView::documentChanged() {
    // A text being edited follows its mark's style and the page's place.
    textEditor_->reposition();
    // During a drag the pointer code reports the area it changed, and mouseMoveEvent() repaints
    // just that instead of the whole view.
    if (!dragging_)
        update();
}

void AnnotateCanvasView::toolChanged() {
    // A pending crop belongs to the crop tool and is dropped on leaving it.
    if (doc_.tool() != AnnotationTool::crop)
        state_.cropRect.reset();
    if (doc_.tool() == AnnotationTool::highlighter)
        doc_.detectTextLinesIfNeeded();
    commitTextEditing();
    // The tool can change by key while the mouse rests, so the shape is worked out from the
    // current position without waiting for a move.
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void AnnotateCanvasView::beginEditing(const Annotation& a) {
    textEditor_->begin(a);
}

void AnnotateCanvasView::commitTextEditing() {
    textEditor_->commit();
}

void AnnotateCanvasView::applyCrop() {
    if (doc_.tool() != AnnotationTool::crop || !state_.cropRect)
        return;
    const QRectF crop = *state_.cropRect;
    // The rectangle is cleared before cropping because its coordinates refer to the page as it
    // was; signals from the document then find no outdated crop to show.
    state_.cropRect.reset();
    doc_.crop(crop);
    doc_.setTool(AnnotationTool::select);
    update();
}

// ---- painting

void AnnotateCanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // An explicit clip lets the drawing skip marks (and their shadows) outside the update.
    painter.setClipRegion(event->region());
    // The mapping comes from the full widget and not from the update region, so a partial repaint
    // lands on the same pixels as a full one.
    painter_.paint(painter, doc_, mapping(), state_, QRectF(rect()));
}

void AnnotateCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateCursor(mapFromGlobal(QCursor::pos()));
    // The page's scale and place depend on the widget's size, so an open text field is placed
    // again.
    textEditor_->reposition();
}

void AnnotateCanvasView::updateCursor(QPointF v) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Outside the page the arrow stays, whatever the tool.
    if (mapping().fitRect().contains(v)) {
        switch (doc_.tool()) {
        case AnnotationTool::select:
            break;
        case AnnotationTool::text:
            shape = Qt::IBeamCursor;
            break;
        default:
            shape = Qt::CrossCursor;
            break;
        }
    }
    // This runs on every hovering move, so the cursor is set only when its shape differs.
    if (cursor().shape() != shape)
        setCursor(shape);
}

// ---- pointer

void AnnotateCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pointer_.press(event->position(), event->modifiers(), 1);
}

void AnnotateCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends the second press of a double click as this event instead of a press, so pointer_
    // sees a click count of 1 and then 2.
    pointer_.press(event->position(), event->modifiers(), 2);
}

void AnnotateCanvasView::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no button of its own; the held ones are in buttons().
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    // The flag covers just this call: signals the document sends from within drag() skip the full
    // repaint, while those raised by a press or release still cause one.
    dragging_ = true;
    const QRect changed = pointer_.drag(event->position(), event->modifiers());
    dragging_ = false;
    if (!changed.isEmpty())
        update(changed);
}

void AnnotateCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    pointer_.release(event->position());
}

// ---- keys and commands

void AnnotateCanvasView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        applyCrop();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteSelection();
        break;
    case Qt::Key_Escape:
        // Each Esc undoes one layer: first the pending crop, then the selection, and only with
        // neither left does it close the window.
        if (state_.cropRect)
            state_.cropRect.reset();
        else if (doc_.selectedID())
            doc_.select(std::nullopt);
        else if (QWidget* w = window())
            w->close();
        break;
    case Qt::Key_Left:
        nudgeSelection(-1, 0, shift);
        break;
    case Qt::Key_Right:
        nudgeSelection(1, 0, shift);
        break;
    // y grows downwards, so Down is positive.
    case Qt::Key_Down:
        nudgeSelection(0, 1, shift);
        break;
    case Qt::Key_Up:
        nudgeSelection(0, -1, shift);
        break;
    default:
        if (!toolKey(event))
            event->ignore(); // for the window and its menus
        break;
    }
    // Clearing the crop rectangle sends no document signal, so the repaint is asked for here.
    update();
}

// A tool's letter chooses it (Shift too); with Ctrl, Alt or Super held the key is not ours.
bool AnnotateCanvasView::toolKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Lower case makes Shift+A match the key "a"; keys that produce no text, such as Shift alone,
    // end at the next test.
    const QString text = event->text().toLower();
    if (text.isEmpty())
        return false;
    for (AnnotationTool tool : AnnotationTools::allCases()) {
        const QChar key = AnnotationTools::key(tool);
        if (!key.isNull() && key == text.front()) {
            doc_.setTool(tool);
            return true;
        }
    }
    return false;
}

void AnnotateCanvasView::nudgeSelection(double dx, double dy, bool shift) {
    const auto id = doc_.selectedID();
    if (!id)
        return;
    const double step = shift ? 10 : 1;
    // Taken before the move, so each key press is an undo step of its own. Shift+Down offsets the
    // mark by (0, 10) document points.
    doc_.checkpoint();
    QList<Annotation> marks = doc_.annotations();
    for (Annotation& a : marks)
        if (a.id == *id)
            a.offset(dx * step, dy * step);
    doc_.setAnnotations(marks);
    doc_.setExportedCurrentState(false);
}

bool AnnotateCanvasView::isEnabled(Command command) const {
    switch (command) {
    case Command::undo:
        return doc_.canUndo();
    case Command::redo:
        return doc_.canRedo();
    case Command::delete_:
        return doc_.selectedID().has_value();
    case Command::paste:
        return AnnotateCanvasDrop::offersImage(QGuiApplication::clipboard()->mimeData());
    }
    return true;
}

void AnnotateCanvasView::undo() {
    // The typed text reaches the document first, so undo acts on it as on any finished change.
    commitTextEditing();
    doc_.undo();
}

void AnnotateCanvasView::redo() {
    commitTextEditing();
    doc_.redo();
}

void AnnotateCanvasView::deleteSelection() {
    const auto id = doc_.selectedID();
    // Returning before the checkpoint keeps Delete without a selection from adding an empty undo
    // step.
    if (!id)
        return;
    doc_.checkpoint();
    doc_.remove(*id);
}

void AnnotateCanvasView::paste() {
    const auto image = AnnotateCanvasDrop::image(QGuiApplication::clipboard()->mimeData());
    if (!image)
        return;
    const QSizeF size = doc_.base().pointSize();
    // The image is placed by the middle of the base: (400, 300) for a base of 800 by 600 points.
    doc_.addImageLayer(*image, QPointF(size.width() / 2, size.height() / 2));
}

// ---- drops

void AnnotateCanvasView::dragEnterEvent(QDragEnterEvent* event) {
    if (AnnotateCanvasDrop::offersImage(event->mimeData())) {
        // Copy is forced so that the source keeps its data even if it proposed a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void AnnotateCanvasView::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    // Qt sends moves only after the enter event was accepted, so the data needs no second look.
    event->accept();
}

void AnnotateCanvasView::dropEvent(QDropEvent* event) {
    const AnnotateCanvasMapping m = mapping();
    // The mapping is tested first: without a usable one the position is not converted and the drop
    // is refused, just as when drop() returns false.
    if (!m.usable() || !drop_->drop(event->mimeData(), m.toDoc(event->position()))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
