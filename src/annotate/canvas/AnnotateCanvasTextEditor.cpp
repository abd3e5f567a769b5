/*
 * Runs one in-place text edit at a time: begin() lays a transparent field over the mark, and
 * commit() takes it away and writes the result to the document. Until then the document keeps the
 * old text; the typed text lives in the field, and refresh() copies it, with the caret, into the
 * view's shared state for painting. Field signals, the blink timer and the view's calls to
 * reposition() end in refresh(). An edit is open while both field_ and editingTextID are set;
 * without them commit(), preview() and reposition() do nothing.
 */
#include "annotate/canvas/AnnotateCanvasTextEditor.h"

#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotationText.h"
#include "design/DS.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

namespace {

// The result points into the document's list, so use it at once and don't hold it across a change
// of the marks.
const Annotation* findMark(const AnnotateDocument& doc, const QUuid& id) {
    const auto& marks = doc.annotations();
    const auto it =
        std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) { return a.id == id; });
    return it == marks.end() ? nullptr : &*it;
}

// The mark's font at the view's scale, so that the field's caret and clicks fall where the
// canvas draws the glyphs.
QFont fieldFont(const Annotation& a, double viewScale) {
    QFont font = AnnotationText::look(a).font;
    // A 16-point font at view scale 0.5 becomes 8 points; at scale 0.04 it would be 0.64 and is
    // held at 0.75, since a font's point size must stay above zero.
    font.setPointSizeF(std::max(0.75, font.pointSizeF() * viewScale));
    return font;
}

} // namespace

AnnotateCanvasTextEditor::AnnotateCanvasTextEditor(AnnotateCanvasView& view)
    : QObject(&view)
    , view_(view)
    , blink_(new QTimer(this)) {
    connect(blink_, &QTimer::timeout, this, &AnnotateCanvasTextEditor::blink);
}

void AnnotateCanvasTextEditor::begin(const Annotation& a) {
    // field_ and editingTextID have room for one edit, so an open one is finished first.
    commit();
    // reposition() and preview() find the mark by this id, so it is set before either runs.
    view_.state_.editingTextID = a.id;

    auto* field = new QLineEdit(a.text, &view_);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAutoFillBackground(false);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The canvas draws the text in its style; the field shows only a faint selection.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, Qt::transparent);
    QColor selection = DS::NS::accent;
    selection.setAlphaF(0.35f);
    palette.setColor(QPalette::Highlight, selection);
    field->setPalette(palette);
    field->setFont(fieldFont(a, view_.mapping().viewScale()));
    field->setPlaceholderText(QString::fromLatin1(placeholder));
    field->installEventFilter(this);
    // Typing and moving the insertion point show the caret at once.
    connect(field, &QLineEdit::textChanged, this, [this] {
        wake();
        // The text's width decides the field's width, so typing needs new geometry and not just a
        // repaint.
        reposition();
    });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] {
        wake();
        // Moving the insertion point leaves the geometry alone, so a repaint is enough.
        refresh();
    });
    field_ = field;
    reposition();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
    // The flash time covers one full on-off cycle, so each phase gets half: 1000 ms toggles the
    // caret every 500 ms. At zero the timer stays off and the caret remains lit.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        blink_->start(flash / 2);
    // The refresh inside reposition() ran before the field had focus, and without focus no caret
    // is drawn.
    refresh();
    view_.update();
}

// Works on a copy, so typing leaves the stored mark and the undo history alone until commit().
std::optional<Annotation> AnnotateCanvasTextEditor::preview() const {
    if (!field_ || !view_.state_.editingTextID)
        return std::nullopt;
    const Annotation* mark = findMark(view_.document(), *view_.state_.editingTextID);
    if (!mark)
        return std::nullopt;
    Annotation shown = *mark;
    // Its own id: the stored mark's is the one the canvas hides.
    shown.id = QUuid::createUuid();
    shown.text = field_->text();
    if (shown.text.isEmpty()) {
        shown.text = QString::fromLatin1(placeholder);
        shown.color.setAlphaF(shown.color.alphaF() * 0.5f);
    }
    return shown;
}

void AnnotateCanvasTextEditor::refresh() {
    AnnotateCanvasState& state = view_.state_;
    const AnnotateCanvasMapping mapping = view_.mapping();
    // The painted reach of a text: its box, shadow and caret.
    constexpr double reach = 40;
    // Reads editedText at the time of the call: first the old picture's area, then the new one's.
    // Repainting both wipes what a shortened text leaves behind.
    const auto area = [&]() -> QRect {
        if (!state.editedText)
            return {};
        return mapping.toView(AnnotationText::textRect(*state.editedText))
            .adjusted(-reach, -reach, reach, reach)
            .toAlignedRect();
    };
    const QRect before = area();
    state.editedText = preview();
    state.caret.reset();
    if (state.editedText && field_) {
        // The preview may hold the placeholder, so the caret is measured against what was really
        // typed.
        Annotation typed = *state.editedText;
        typed.text = field_->text();
        if (caretOn_ && field_->hasFocus())
            state.caret = AnnotationText::caretRect(typed, field_->cursorPosition());
        state.caretColor = AnnotationText::look(typed).foreground;
    }
    view_.update(before.united(area()));
}

void AnnotateCanvasTextEditor::wake() {
    caretOn_ = true;
    // Restarting a running timer gives the caret a full lit phase after each keystroke. An idle
    // timer is left idle, which respects a platform setting of no blinking.
    if (blink_->isActive())
        blink_->start();
}

void AnnotateCanvasTextEditor::blink() {
    caretOn_ = !caretOn_;
    refresh();
}

void AnnotateCanvasTextEditor::reposition() {
    if (!field_ || !view_.state_.editingTextID)
        return;
    const Annotation* mark = findMark(view_.document(), *view_.state_.editingTextID);
    if (!mark)
        return;
    const AnnotateCanvasMapping mapping = view_.mapping();
    field_->setFont(fieldFont(*mark, mapping.viewScale()));
    // The field starts at the mark's corner; its margins move its text (drawn 2 pixels right
    // of the margin and 1 below it) onto the glyphs the canvas draws inside the mark's box.
    const QPointF corner = mapping.toView(mark->start);
    const QPointF inset = mapping.toView(AnnotationText::textOrigin(*mark)) - corner;
    // An inset of 10.4 by 6.2 view pixels gives margins 8 and 5; insets smaller than the field's
    // own offset give 0.
    const int left = std::max(0, int(std::round(inset.x())) - 2);
    const int top = std::max(0, int(std::round(inset.y())) - 1);
    field_->setTextMargins(left, top, 0, 0);
    const QFontMetricsF metrics(field_->font());
    const QString shown = field_->text().isEmpty() ? field_->placeholderText() : field_->text();
    const double fitting = left + metrics.horizontalAdvance(shown) + 4;
    // The spare 20 pixels keep the field from scrolling its text away from the drawn glyphs. With
    // a left margin of 8, a text 90 wide gives 122, while one 50 wide gives 82 and is raised to
    // the minimum of 120.
    const int width = std::max(minimumWidth, int(std::ceil(fitting + 20)));
    const int height = top + int(std::ceil(metrics.height())) + 2;
    field_->setGeometry(int(std::round(corner.x())), int(std::round(corner.y())), width, height);
    refresh();
}

void AnnotateCanvasTextEditor::commit() {
    if (!field_ || !view_.state_.editingTextID)
        return;
    const QString typed = field_->text();
    const QUuid id = *view_.state_.editingTextID;
    QLineEdit* field = field_;
    // The edit is closed before the document is touched, because document signals lead back to
    // reposition(), which must then find nothing to place.
    field_ = nullptr;
    view_.state_.editingTextID.reset();
    field->removeEventFilter(this);
    field->disconnect(this);
    field->hide();
    // The field may be inside its own key handling: delete it once that has returned.
    field->deleteLater();
    blink_->stop();
    // The next edit starts with a lit caret even if this one ended in a dark phase.
    caretOn_ = true;
    view_.state_.editedText.reset();
    view_.state_.caret.reset();

    AnnotateDocument& doc = view_.document();
    QList<Annotation> marks = doc.annotations();
    const auto it =
        std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) { return a.id == id; });
    if (it != marks.end()) {
        // Trimming is only for this test: " Hi " is stored with its spaces, while a text of spaces
        // alone counts as empty.
        if (!typed.trimmed().isEmpty()) {
            if (typed != it->text) {
                // A mark without text is new and its creation already took the undo step. For an
                // older text the checkpoint comes before the change, so that it keeps the old
                // wording.
                if (!it->text.isEmpty())
                    doc.checkpoint();
                it->text = typed;
                doc.setAnnotations(marks);
                doc.setExportedCurrentState(false);
            }
        } else {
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
            // The key stops here. Passed on to the canvas, Esc could clear the selection or close
            // the window.
            return true;
        }
    }
    // The window's shortcuts must not take Return or Esc from the field.
    if (watched == field_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which the
            // branch above then handles.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
