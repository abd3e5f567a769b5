#pragma once

#include "annotate/Annotation.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class AnnotateCanvasView;

// Edits a text mark in place: a borderless one-line field over the mark, in the mark's
// colour and the font size it shows at. The mark itself is not drawn while it is edited.
// Return and Esc both commit (Esc keeps what was typed); a text left empty disappears
// together with the undo step its creation took.
class AnnotateCanvasTextEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 120;

    explicit AnnotateCanvasTextEditor(AnnotateCanvasView& view);

    void begin(const Annotation& a);
    void commit();
    // Places the field over the edited mark; nothing while no mark is edited.
    void reposition();
    // The field while a text is edited, else null.
    QLineEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AnnotateCanvasView& view_;
    QPointer<QLineEdit> field_;
};
