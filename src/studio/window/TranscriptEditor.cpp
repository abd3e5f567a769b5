/*
 * Builds the transcript editor and turns its buttons into edits of the model. The word flow owns
 * the selection; each action asks for it afresh, has range() translate the word indexes into
 * seconds, and passes those to the model. The flow's selectionChanged signal comes back to
 * updateButtons(), which enables Cut and Restore. Removing pauses or filler words needs no
 * selection and goes straight to the model.
 */
#include "studio/window/TranscriptEditor.h"

#include "design/DS.h"
#include "design/controls/FlowLayout.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"
#include "studio/window/StudioModel.h"
#include "studio/window/TranscriptWordFlow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kButtonHeight = 26;
constexpr int kPadding = 14;

SecondaryButtonStyle* button(const QString& text, const QString& symbol, QWidget* parent) {
    auto* b = new SecondaryButtonStyle(text, kButtonHeight, parent);
    b->setSymbol(symbol);
    // Clicking or tabbing leaves the keyboard focus where it was instead of moving it to a button.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The model is held by reference and must outlive the editor.
TranscriptEditor::TranscriptEditor(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setFixedSize(kSide, kSide);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(TextLabel::make(QStringLiteral("Edit by Transcript"),
                                      DS::systemFont(13, QFont::DemiBold), Qt::white, this));
    header->addStretch(1);
    cut_ = button(QStringLiteral("Cut"), QStringLiteral("scissors"), this);
    cut_->setToolTip(QStringLiteral("Cut the selected words (Backspace)"));
    connect(cut_, &QAbstractButton::clicked, this, &TranscriptEditor::cut);
    header->addWidget(cut_);
    restore_ = button(QStringLiteral("Restore"), QStringLiteral("arrow.uturn.backward"), this);
    connect(restore_, &QAbstractButton::clicked, this, &TranscriptEditor::restore);
    header->addWidget(restore_);
    column->addLayout(header);

    QLabel* hint = TextLabel::make(
        QStringLiteral("Click a word to jump there. Shift-click to select a stretch, then cut it."),
        DS::systemFont(10.5), DS::Graphite::g300, this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    words_ = new TranscriptWordFlow(model_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area gives the flow the viewport's width, and the flow answers with the height
    // its wrapped rows need. Sideways scrolling is therefore switched off.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(words_);
    scroll_->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which turns the widget's background filling on. With both
    // fills off, the colour from paintEvent() shows behind the words.
    words_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // The edits' buttons wrap onto a second row rather than overflow.
    auto* bottom = new QWidget(this);
    auto* edits = new FlowLayout(8, bottom);
    edits->setContentsMargins(0, 0, 0, 0);
    pauses_ = button(QStringLiteral("Remove Pauses"), QStringLiteral("waveform.path"), bottom);
    connect(pauses_, &QAbstractButton::clicked, this, [this] { model_.removePauses(); });
    edits->addWidget(pauses_);
    fillers_ =
        button(QStringLiteral("Remove Filler Words"), QStringLiteral("text.badge.minus"), bottom);
    connect(fillers_, &QAbstractButton::clicked, this, [this] { model_.removeFillerWords(); });
    edits->addWidget(fillers_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // The number of button rows depends on the width, so the holder's policy says that its height
    // does too.
    bottom->setSizePolicy(policy);
    column->addWidget(bottom);

    // Backspace cuts while the editor (or a word in it) has the keyboard.
    auto* backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    backspace->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backspace, &QShortcut::activated, this, &TranscriptEditor::cut);

    connect(words_, &TranscriptWordFlow::selectionChanged, this, &TranscriptEditor::updateButtons);
    // The flow sends no signal for its initial state, so the first call is made by hand; it needs
    // the flow and both buttons to exist.
    updateButtons();
}

// The caller must not rely on the returned pointer after the popup closes, because closing deletes
// the editor.
TranscriptEditor* TranscriptEditor::popUp(StudioModel& model, QWidget* anchor) {
    auto* editor = new TranscriptEditor(model, anchor);
    // As a window of its own the editor is placed in global coordinates, which is why the anchor's
    // lower edge, plus a gap of 4 points, is mapped to the screen below.
    editor->setWindowFlag(Qt::Popup);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    editor->move(below);
    editor->show();
    // Gives the editor the keyboard at once, so that its shortcut works before a word has been
    // clicked.
    editor->setFocus();
    return editor;
}

void TranscriptEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
}

void TranscriptEditor::updateButtons() {
    const bool any = words_->selection().has_value();
    cut_->setEnabled(any);
    restore_->setEnabled(any);
}

// Backspace arrives here without passing the button's enabled state, so the selection is checked
// again. Words from 2.00 to 3.00 s are cut as 1.95 to 3.05, the margin coming from range(). The
// range is a copy, so it stays valid whatever the edit does to the words.
void TranscriptEditor::cut() {
    const auto selected = words_->selection();
    if (!selected)
        return;
    const auto range = words_->range(selected->first, selected->second);
    if (!range)
        return;
    model_.addCut(range->first, range->second);
    words_->clearSelection();
}

// Uses the same widened range as cut(), so restoring the same words also covers the margins around
// them.
void TranscriptEditor::restore() {
    const auto selected = words_->selection();
    if (!selected)
        return;
    if (const auto range = words_->range(selected->first, selected->second))
        model_.restore(range->first, range->second);
}
