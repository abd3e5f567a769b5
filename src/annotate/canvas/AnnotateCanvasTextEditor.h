#pragma once

#include "annotate/document/Annotation.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class AnnotateCanvasView;

// Edits a text mark in place. The canvas draws the mark as typed so far in its final style
// (badge, outline, shadow) and the blinking insertion point; over it lies a borderless
// one-line field in the mark's font at the view's scale that takes the keys, the clicks and
// the selection but paints no glyphs of its own. While the text is empty the canvas shows
// the placeholder in the mark's style, faded. Return and Esc both commit (Esc keeps what was
// typed); a text left empty disappears together with the undo step its creation took.
class AnnotateCanvasTextEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 120;
    static constexpr const char* placeholder = "Type text";

    explicit AnnotateCanvasTextEditor(AnnotateCanvasView& view);

    void begin(const Annotation& a);
    void commit();
    // Places the field over the edited mark and redraws the mark as typed; nothing while no
    // mark is edited. Runs on every change of the view's size or of the document.
    void reposition();
    // The field while a text is edited, else null.
    QLineEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The stored mark with the typed text (the placeholder, faded, while it is empty).
    std::optional<Annotation> preview() const;
    // Refreshes the canvas's picture of the edited mark and its caret, and repaints what
    // changed.
    void refresh();
    void blink();
    void wake();

    AnnotateCanvasView& view_;
    QPointer<QLineEdit> field_;
    QTimer* blink_;
    bool caretOn_ = true;
};
