/*
 * Runs one in-place text edit at a time on the canvas. An edit is open while both the field and
 * the view's editingTextID are set; begin sets them, commit clears them, and the other steps do
 * nothing without them. Typing only resizes the field: the document changes in commit, which
 * stores the text or removes an empty mark.
 */
#include "annotate/AnnotateCanvasTextEditor.h"

#include "annotate/AnnotateCanvasView.h"
#include "annotate/AnnotateDocument.h"
#include "design/DS.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

AnnotateCanvasTextEditor::AnnotateCanvasTextEditor(AnnotateCanvasView& view)
    : QObject(&view)
    , view_(view) {}

void AnnotateCanvasTextEditor::begin(const Annotation& a) {
    // Closes an edit still open, so its text is stored before the field and the ID are replaced.
    commit();
    view_.state_.editingTextID = a.id;

    auto* field = new QLineEdit(a.text, &view_);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAutoFillBackground(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, a.color);
    field->setPalette(palette);
    // The font follows the zoom: size 24 at a view scale of 0.5 shows at 12, never below 1.
    field->setFont(
        DS::systemFont(std::max(1.0, a.fontSize * view_.mapping().viewScale()), QFont::Bold));
    field->setPlaceholderText(QStringLiteral("Type text"));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &AnnotateCanvasTextEditor::reposition);
    // Must be set before reposition, which returns early without a field.
    field_ = field;
    reposition();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
    view_.update();
}

void AnnotateCanvasTextEditor::reposition() {
    if (!field_ || !view_.state_.editingTextID)
        return;
    AnnotateDocument& doc = view_.document();
    const auto& marks = doc.annotations();
    const auto it = std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) {
        return a.id == *view_.state_.editingTextID;
    });
    if (it == marks.end())
        return;
    const QFontMetricsF metrics(field_->font());
    const QString shown = field_->text().isEmpty() ? field_->placeholderText() : field_->text();
    const QMargins margins = field_->textMargins();
    const double fitting = metrics.horizontalAdvance(shown) + margins.left() + margins.right() + 4;
    // A text 150 px wide without margins gives 150 + 4 + 20 = 174 px; one of 80 px gives 104 and
    // is raised to the minimum of 120.
    const int width = std::max(minimumWidth, int(std::ceil(fitting + 20)));
    const QPointF origin = view_.mapping().toView(it->start);
    field_->setGeometry(int(std::round(origin.x())), int(std::round(origin.y())), width,
                        field_->sizeHint().height());
}

void AnnotateCanvasTextEditor::commit() {
    if (!field_ || !view_.state_.editingTextID)
        return;
    const QString typed = field_->text();
    const QUuid id = *view_.state_.editingTextID;
    QLineEdit* field = field_;
    // Field and ID are cleared before the field is hidden, so a commit called again during the
    // teardown returns at once.
    field_ = nullptr;
    view_.state_.editingTextID.reset();
    field->removeEventFilter(this);
    field->disconnect(this);
    field->hide();
    // The field may be inside its own key handling: delete it once that has returned.
    field->deleteLater();

    AnnotateDocument& doc = view_.document();
    QList<Annotation> marks = doc.annotations();
    const auto it =
        std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) { return a.id == id; });
    if (it != marks.end()) {
        // Trimming only decides whether the text counts as empty; what is stored keeps its spaces.
        if (!typed.trimmed().isEmpty()) {
            if (typed != it->text) {
                // A mark that had text gets an undo step before the change. A new, empty one
                // already took its step when it was created.
                if (!it->text.isEmpty())
                    doc.checkpoint();
                it->text = typed;
                doc.setAnnotations(marks);
                doc.setExportedCurrentState(false);
            }
        } else {
            // Removal comes first, so the check compares the document without the mark and can
            // drop the step its creation took.
            doc.remove(id);
            doc.dropCheckpointIfUnchanged();
        }
    }
    view_.setFocus(Qt::OtherFocusReason);
    view_.update();
}

bool AnnotateCanvasTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            commit();
            return true;
        }
    }
    // The window's shortcuts must not take Return or Esc from the field.
    if (watched == field_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Accepting the override makes Qt send the key on as a normal key press, which the
            // branch above turns into a commit.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
