/*
 * Swaps between two boxes, one for a project without captions and one for a project with them,
 * above a transcript button that belongs to both. The model holds the state: showProject() reads
 * captions and transcript on settingsChanged, and showBusy() reads whether a transcription runs on
 * busyChanged. Button actions ask the model to transcribe or open a popover editor, and the result
 * comes back through those same signals. The popovers and the confirmation box are held in
 * QPointers, which become null when the object is destroyed, so a non-null pointer means that one
 * is still there.
 */
#include "studio/window/StudioCaptionsSection.h"

#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"
#include "studio/model/Captions.h"
#include "studio/window/CaptionEditor.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPopover.h"
#include "studio/window/TranscriptEditor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kSpinnerSide = 16;
// The symbol box and gap of a SecondaryButtonStyle, for placing the spinner beside its label.
constexpr qreal kSymbolBox = 12 * 1.25;
constexpr qreal kSymbolGap = 5;

const QString kGenerate = QStringLiteral("Generate Captions");
const QString kTranscribing = QStringLiteral("Transcribing…");

// Without a focus policy, a click or the Tab key does not move the keyboard focus to the button.
SecondaryButtonStyle* button(const QString& text, const QString& symbol, qreal height,
                             QWidget* parent) {
    auto* b = new SecondaryButtonStyle(text, height, parent);
    b->setSymbol(symbol);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Lets the layout stretch the button over the column, and with a minimum width of 0 the label's
// length does not dictate how narrow the button may get.
SecondaryButtonStyle* fullWidth(SecondaryButtonStyle* b) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(0);
    return b;
}

// The two cue lists compared by times and texts: every cue gets a new id when grouped.
bool sameCues(const QList<CaptionCue>& a, const QList<CaptionCue>& b) {
    // The form with two end iterators also compares the lengths, so a removed or added cue makes
    // the lists differ and neither is read past its end. Times are compared exactly: the smallest
    // shift counts as a difference.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CaptionCue& x, const CaptionCue& y) {
                          return x.start == y.start && x.end == y.end && x.text == y.text;
                      });
}

// The enum goes into the option as an int. The getters that bind() uses below must return an int
// too, and the setters cast it back to the enum; a change of type on one side would break the
// match.
template <typename E> QList<PillSegmented::Option> options(const QList<QPair<E, QString>>& list) {
    QList<PillSegmented::Option> out;
    for (const auto& [value, title] : list)
        out.append({QVariant(int(value)), title});
    return out;
}

} // namespace

StudioCaptionsSection::StudioCaptionsSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Both builders have to run before showProject() and showBusy(), which use widgets from both
    // boxes whichever one is visible.
    withoutCues_ = buildWithoutCues();
    column->addWidget(withoutCues_);
    withCues_ = buildWithCues();
    column->addWidget(withCues_);

    // A child of the section and not of either box, so it stays in view when the boxes are
    // swapped.
    transcript_ = fullWidth(button(QString(), QStringLiteral("text.word.spacing"), 30, this));
    transcript_->setToolTip(QStringLiteral("Delete words to cut them from the video"));
    connect(transcript_, &QAbstractButton::clicked, this, &StudioCaptionsSection::editByTranscript);
    column->addWidget(transcript_);

    connect(&model_, &StudioModel::settingsChanged, this, &StudioCaptionsSection::showProject);
    connect(&model_, &StudioModel::busyChanged, this, &StudioCaptionsSection::showBusy);
    showProject();
    showBusy();
}

QWidget* StudioCaptionsSection::buildWithoutCues() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    generate_ = fullWidth(button(kGenerate, QStringLiteral("captions.bubble"), 30, box));
    connect(generate_, &QAbstractButton::clicked, this, &StudioCaptionsSection::generate);
    // The spinner is a child of the button, so its position is in the button's own coordinates and
    // it disappears together with the button's box. No layout places it; showBusy() does.
    generateSpinner_ = new ProgressSpinner(Qt::white, kSpinnerSide, generate_);
    generateSpinner_->hide();
    // The button gets its real width from the layout, after this constructor code has run, and
    // again whenever the inspector changes width. The filter catches those resizes to place the
    // spinner anew.
    generate_->installEventFilter(this);
    column->addWidget(generate_);

    note_ = TextLabel::make(QStringLiteral("Transcribed on this computer. Nothing is uploaded."),
                            DS::systemFont(10.5), DS::Graphite::g400, box);
    note_->setWordWrap(true);
    column->addWidget(note_);
    return box;
}

QWidget* StudioCaptionsSection::buildWithCues() {
    using namespace InspectorRows;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    burn_ = toggle(QStringLiteral("Show captions"), box);
    bind(
        burn_, model_, [](const StudioSettings& s) { return s.burnCaptions(); },
        [](StudioSettings& s, bool on) { s.setBurnCaptions(on); });
    column->addWidget(burn_);

    // These option values are ints of CaptionStyle, which the setter casts straight back. An
    // option therefore has to be made from an enumerator of the same enum that its setter names;
    // the size and position pickers follow the same pattern.
    style_ = picker(options<CaptionStyle>({{CaptionStyle::box, "Box"},
                                           {CaptionStyle::outline, "Bold"},
                                           {CaptionStyle::minimal, "Minimal"}}),
                    box);
    bind(
        style_, model_, [](const StudioSettings& s) { return QVariant(int(s.captionStyle())); },
        [](StudioSettings& s, const QVariant& v) { s.setCaptionStyle(CaptionStyle(v.toInt())); });
    column->addWidget(style_);

    size_ = picker(options<CaptionSize>({{CaptionSize::small, "Small"},
                                         {CaptionSize::medium, "Medium"},
                                         {CaptionSize::large, "Large"}}),
                   box);
    bind(
        size_, model_, [](const StudioSettings& s) { return QVariant(int(s.captionSize())); },
        [](StudioSettings& s, const QVariant& v) { s.setCaptionSize(CaptionSize(v.toInt())); });
    column->addWidget(size_);

    position_ = picker(options<CaptionPosition>(
                           {{CaptionPosition::bottom, "Bottom"}, {CaptionPosition::top, "Top"}}),
                       box);
    bind(
        position_, model_,
        [](const StudioSettings& s) { return QVariant(int(s.captionPosition())); },
        [](StudioSettings& s, const QVariant& v) {
            s.setCaptionPosition(CaptionPosition(v.toInt()));
        });
    column->addWidget(position_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    editText_ = button(QStringLiteral("Edit Text…"), QStringLiteral("pencil"), 28, box);
    connect(editText_, &QAbstractButton::clicked, this, &StudioCaptionsSection::editText);
    buttons->addWidget(editText_);
    again_ = button(QString(), QStringLiteral("arrow.clockwise"), 28, box);
    again_->setToolTip(QStringLiteral("Transcribe again (replaces your edits)"));
    connect(again_, &QAbstractButton::clicked, this, &StudioCaptionsSection::transcribeAgain);
    buttons->addWidget(again_);
    save_ = button(QString(), QStringLiteral("square.and.arrow.down"), 28, box);
    save_->setToolTip(QStringLiteral("Save subtitles (.srt)"));
    connect(save_, &QAbstractButton::clicked, this, [this] { model_.saveSubtitles(); });
    buttons->addWidget(save_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    saveWithExport_ = toggle(QStringLiteral("Save .srt with each export"), box);
    bind(
        saveWithExport_, model_, [](const StudioSettings& s) { return s.saveSubtitles(); },
        [](StudioSettings& s, bool on) { s.setSaveSubtitles(on); });
    column->addWidget(saveWithExport_);
    return box;
}

// Groups the stored transcript again and compares the outcome with the current cues, so no
// "edited" flag has to be kept. Correcting one word in a cue gives true, and so does removing a
// cue; typing the old text back gives false again.
bool StudioCaptionsSection::cuesEdited(const StudioSettings& settings) {
    return !sameCues(settings.captions(), Captions::cues(settings.transcript()));
}

// Defined here because turning the QPointer into a plain pointer needs the complete StudioPopover
// type, which the header merely declares. The same goes for the two getters below.
StudioPopover* StudioCaptionsSection::captionEditor() const {
    return captionEditor_;
}

StudioPopover* StudioCaptionsSection::transcriptEditor() const {
    return transcriptEditor_;
}

QMessageBox* StudioCaptionsSection::againPrompt() const {
    return againPrompt_;
}

// isHidden() tells whether the box itself was hidden, so the answer is right even while the
// section or its window is not on screen. isVisible() would be false then.
bool StudioCaptionsSection::showsCues() const {
    return !withCues_->isHidden();
}

// Exactly one of the two boxes is shown, chosen by whether there are captions. The transcript is
// looked at separately: a project can have words but no cues, and then it offers "Generate
// Captions" together with "Edit by Transcript…".
void StudioCaptionsSection::showProject() {
    const StudioSettings& s = model_.settings();
    const bool cues = !s.captions().isEmpty();
    withoutCues_->setVisible(!cues);
    withCues_->setVisible(cues);
    // The editor goes with its button when the last cue is removed.
    if (!cues && captionEditor_)
        captionEditor_->close();
    transcript_->setText(s.transcript().isEmpty() ? QStringLiteral("Transcribe to Edit by Text…")
                                                  : QStringLiteral("Edit by Transcript…"));
    transcript_->update();
}

// Blocks the three buttons that can start a transcription while one runs, in whichever box they
// sit. It is safe to call repeatedly, as it derives everything from the model; the resize filter
// relies on that.
void StudioCaptionsSection::showBusy() {
    const bool busy = model_.captioning();
    generate_->setText(busy ? kTranscribing : kGenerate);
    generate_->setEnabled(!busy);
    generateSpinner_->setVisible(busy);
    again_->setEnabled(!busy);
    transcript_->setEnabled(!busy);
    if (busy) {
        // Just before the symbol and text, which the button draws centred.
        const qreal label = kSymbolBox + kSymbolGap +
                            QFontMetricsF(generate_->font()).horizontalAdvance(kTranscribing);
        // Half the button minus half the label is where the centred symbol begins; 6 pixels of gap
        // and the spinner's own width are then taken off. With a button 300 wide and text 100
        // wide, the label is 15 + 5 + 100 = 120 and left is 150 - 60 - 6 - 16 = 68. On a button
        // 150 wide this would be -7, so the spinner stays at 6, inside the edge.
        const qreal left = generate_->width() / 2.0 - label / 2 - 6 - kSpinnerSide;
        generateSpinner_->move(int(std::max(6.0, left)), (generate_->height() - kSpinnerSide) / 2);
    }
}

// Observes the resize without consuming it: the base class decides the return value, so the button
// still handles the event.
bool StudioCaptionsSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == generate_ && event->type() == QEvent::Resize)
        showBusy();
    return QWidget::eventFilter(watched, event);
}

void StudioCaptionsSection::generate() {
    model_.generateCaptions(true);
}

// A click while the editor is open leaves the present one alone, so there are never two over the
// same captions.
void StudioCaptionsSection::editText() {
    if (captionEditor_)
        return;
    captionEditor_ = StudioPopover::open(new CaptionEditor(model_), editText_);
}

// The button is disabled during a transcription, but this method is public and can be called
// without it, hence the check. Unedited cues are replaced at once, since there is nothing to lose;
// edited ones need an answer first.
void StudioCaptionsSection::transcribeAgain() {
    if (model_.captioning())
        return;
    if (!cuesEdited(model_.settings())) {
        model_.generateCaptions(true);
        return;
    }
    // A second request while the question stands brings the existing box to the front instead of
    // stacking another.
    if (againPrompt_) {
        againPrompt_->raise();
        return;
    }
    // Hand-edited cues are not thrown away without a word.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Transcribe Again"),
                                QStringLiteral("Replace your caption edits?"),
                                QMessageBox::NoButton, window());
    box->setInformativeText(QStringLiteral(
        "Transcribing again makes new captions from the recording. The text you changed or "
        "removed comes back as it was spoken."));
    QPushButton* replace =
        box->addButton(QStringLiteral("Transcribe Again"), QMessageBox::DestructiveRole);
    // The reject role makes Escape choose Cancel, and the default button makes Return do the same,
    // so the edits are lost just by choosing the other button on purpose.
    QPushButton* keep = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    // Closing the box deletes it, which also sets againPrompt_ back to null and lets the question
    // be asked again next time.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    againPrompt_ = box;
    // The answer arrives here after transcribeAgain() has returned, because open() does not block.
    // With this as the context object, the connection ends if the section is destroyed first.
    connect(box, &QMessageBox::buttonClicked, this, [this, replace](QAbstractButton* chosen) {
        if (chosen == replace)
            model_.generateCaptions(true);
    });
    box->open();
}

// With a transcript the editor opens at once. Without one a transcription is requested and the
// editor is opened from its callback, which may come much later.
void StudioCaptionsSection::editByTranscript() {
    if (!model_.settings().transcript().isEmpty()) {
        openTranscriptEditor();
        return;
    }
    // The editor opens once the words are ready; not at all without any.
    const QPointer<StudioCaptionsSection> self(this);
    // The callback holds a QPointer instead of this, as the section can be destroyed while the
    // transcription runs; then it does nothing.
    model_.generateCaptions(false, [self] {
        if (self)
            self->openTranscriptEditor();
    });
}

// Reached both from a click and from the transcription's callback, so the check for an open editor
// is made here, at the moment of opening, and covers both.
void StudioCaptionsSection::openTranscriptEditor() {
    if (transcriptEditor_)
        return;
    transcriptEditor_ = StudioPopover::open(new TranscriptEditor(model_), transcript_);
}
