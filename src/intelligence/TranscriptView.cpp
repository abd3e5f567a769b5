/*
 * Builds the transcript window's widget tree once, in the constructor, and afterwards only reacts
 * to copy clicks and to closing. The optional summary decides the layout: when it is present it
 * adds a section, a divider and a second copy button, otherwise their pointers stay null. Both
 * copy buttons read the stored strings, not the labels, so a selection made in a label doesn't
 * affect them. Closing accepts the event and then hands control to the owner's handler.
 */
#include "intelligence/TranscriptView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kSectionSpacing = 18;
constexpr int kHeadingSpacing = 6;
constexpr int kBarMargin = 14;
constexpr double kHeadlineSize = 13;
constexpr double kTextSize = 13;
constexpr double kCaptionSize = 11;
constexpr double kButtonHeight = 28;

// Only these two roles are set, so a widget given this palette still inherits its other colours
// from its parent.
QPalette textPalette(QColor color) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    return palette;
}

// A plain-shadow line is drawn in the WindowText colour, which is why a text palette can colour
// it. The line has no parent until a layout takes it.
QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setPalette(textPalette(DS::Graphite::g700));
    return line;
}

// Clears the clipboard and puts `text` on it as plain text alone.
void copy(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

TranscriptView::TranscriptView(const QString& transcript, const std::optional<QString>& summary,
                               QWidget* parent)
    : QWidget(parent)
    , transcript_(transcript)
    , summary_(summary) {
    setObjectName(QStringLiteral("transcriptView"));
    // When the view is given a parent, Qt doesn't paint its Window colour unless this is set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    palette.setColor(QPalette::WindowText, DS::Graphite::g100);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so long lines wrap in the labels; with the
    // horizontal bar off, there would be no bar to reach text running past the edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    sections->setSpacing(kSectionSpacing);
    // Presence is tested, not length: an empty but present summary still gets its section, and
    // makeBar() applies the same test to its button.
    if (summary_) {
        sections->addWidget(makeSection(QStringLiteral("Summary"), QStringLiteral("sparkles"),
                                        *summary_, QStringLiteral("transcriptSummary"),
                                        summaryLabel_));
        sections->addWidget(divider());
    }
    sections->addWidget(makeSection(QStringLiteral("Transcript"), QStringLiteral("waveform"),
                                    transcript_, QStringLiteral("transcriptText"),
                                    transcriptLabel_));
    // Takes up the spare height, so short texts stay at the top instead of spreading over the
    // window.
    sections->addStretch(1);
    scroll->setWidget(content);
    // Only the scroll area stretches, which keeps the bar at its own height at the bottom while
    // the window is resized.
    column->addWidget(scroll, 1);
    column->addWidget(divider());
    column->addWidget(makeBar());
}

// Returns a section without a parent, which the caller's layout must adopt. The body label is
// handed back through `label`, so the constructor can fill a different member for each section.
QWidget* TranscriptView::makeSection(const QString& title, const QString& symbol,
                                     const QString& text, const QString& name, QLabel*& label) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeadingSpacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(
        Symbols::pixmap(symbol, kHeadlineSize, DS::Graphite::g100, devicePixelRatioF()));
    auto* titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(DS::systemFont(kHeadlineSize, QFont::DemiBold));
    titleLabel->setPalette(textPalette(DS::Graphite::g100));
    heading->addWidget(icon, 0, Qt::AlignVCenter);
    heading->addWidget(titleLabel, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    layout->addLayout(heading);

    label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DS::systemFont(kTextSize));
    label->setPalette(textPalette(DS::Graphite::g200));
    // Selectable by mouse and keyboard, so a part of the text can be copied without the buttons,
    // which take the whole.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label);
    return section;
}

QWidget* TranscriptView::makeBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarMargin, kBarMargin, kBarMargin, kBarMargin);
    auto* note = new QLabel(QStringLiteral("Transcribed on this computer"));
    note->setTextFormat(Qt::PlainText);
    note->setFont(DS::systemFont(kCaptionSize));
    note->setPalette(textPalette(DS::Graphite::g300));
    row->addWidget(note, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (summary_) {
        copySummary_ = new SecondaryButtonStyle(QStringLiteral("Copy Summary"), kButtonHeight);
        copySummary_->setObjectName(QStringLiteral("copySummary"));
        // The dereference relies on the button existing only when there is a summary, and on
        // summary_ not changing after construction. With `this` as context, the connection ends
        // with the view.
        connect(copySummary_, &QAbstractButton::clicked, this, [this] { copy(*summary_); });
        row->addWidget(copySummary_, 0, Qt::AlignVCenter);
    }
    copyTranscript_ = new PrimaryButtonStyle(QStringLiteral("Copy Transcript"), kButtonHeight);
    copyTranscript_->setObjectName(QStringLiteral("copyTranscript"));
    connect(copyTranscript_, &QAbstractButton::clicked, this, [this] { copy(transcript_); });
    row->addWidget(copyTranscript_, 0, Qt::AlignVCenter);
    return bar;
}

// The handler runs last and nothing touches the view after it. It must not delete the view
// directly, as Qt is still delivering this event; the window controller uses deleteLater() for
// that. A repeated close calls the handler again, so the handler has to tolerate that.
void TranscriptView::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClose_)
        onClose_();
}
