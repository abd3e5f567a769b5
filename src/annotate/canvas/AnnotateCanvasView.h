#pragma once

#include "annotate/canvas/AnnotateCanvasMapping.h"
#include "annotate/canvas/AnnotateCanvasPainter.h"
#include "annotate/canvas/AnnotateCanvasPointer.h"
#include "annotate/canvas/AnnotateCanvasState.h"

#include <QWidget>

class AnnotateCanvasDrop;
class AnnotateCanvasTextEditor;
class AnnotateDocument;
class QLineEdit;

// The middle of the annotation editor: shows one document fitted into the view over a dark
// dotted backdrop, with the selection's frame and handles and the crop overlay on top;
// edits texts in place; turns keys, menu commands, pastes and drops into document
// operations. Pointer gestures are AnnotateCanvasPointer's. Repaints while a pointer drags
// cover only what the drag changed.
class AnnotateCanvasView : public QWidget {
    Q_OBJECT
public:
    enum class Command { undo, redo, delete_, paste };

    // The document must outlive the view.
    explicit AnnotateCanvasView(AnnotateDocument& doc, QWidget* parent = nullptr);
    ~AnnotateCanvasView() override;

    AnnotateDocument& document() const { return doc_; }
    // Where the document is in the view now; made afresh on every call.
    AnnotateCanvasMapping mapping() const;
    // Keeps the page clear of a band this high along the view's bottom edge, where the window
    // lays overlays (the status chips). 0 at creation.
    void setBottomBand(int height);
    const AnnotateCanvasState& state() const { return state_; }
    // The in-place text field while a text is edited, else null.
    QLineEdit* textField() const;
    AnnotateCanvasDrop& drops() const { return *drop_; }

    void beginEditing(const Annotation& a);
    // Ends in-place editing; the editor window calls it before saving, copying and closing.
    void commitTextEditing();
    // Applies the pending crop and returns to the select tool; nothing without one.
    void applyCrop();

    // The menu commands of the canvas and whether each can run now.
    bool isEnabled(Command command) const;
    void undo();
    void redo();
    void deleteSelection();
    void paste();

    QSize sizeHint() const override { return {800, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class AnnotateCanvasPointer;
    friend class AnnotateCanvasTextEditor;

    void documentChanged();
    void toolChanged();
    void updateCursor(QPointF v);
    void nudgeSelection(double dx, double dy, bool shift);
    bool toolKey(QKeyEvent* event);

    AnnotateDocument& doc_;
    AnnotateCanvasState state_;
    AnnotateCanvasPainter painter_;
    AnnotateCanvasPointer pointer_;
    AnnotateCanvasTextEditor* textEditor_;
    AnnotateCanvasDrop* drop_;
    // Set while a drag changes the document: the drag repaints its own area instead.
    bool dragging_ = false;
    int bottomBand_ = 0;
};
