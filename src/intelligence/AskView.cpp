/*
 * Builds the window once, from top to bottom, then updates parts of it from the model's signals.
 * Return, the send button and the suggestions just call `ask_`; a new question shows up only when
 * the model reports its turn. Text flows both ways: typing writes the draft, and a draft changed
 * elsewhere is written into the field. The model is held by reference and must outlive the view.
 * The note, the conversation and the input row must exist before the first showTurns and showBusy,
 * which use their widgets.
 */
#include "intelligence/AskView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "intelligence/AskModel.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewMaxHeight = 160;
constexpr int kPreviewTop = 34;
constexpr int kMargin = 20;
constexpr int kInputMargin = 14;
constexpr int kTurnSpacing = 14;
constexpr double kCornerRadius = 10;
constexpr double kTextSize = 13;
constexpr double kSendSymbolSize = 20;

// Sets just the two text roles, so the other colours still come from the parent. Labels and plain
// frame lines both draw with WindowText.
QPalette textPalette(QColor color) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    return palette;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, QColor color) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(font);
    label->setPalette(textPalette(color));
    // Questions and replies may contain characters such as "<" or "&"; by default QLabel guesses
    // the format and could render them as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AskView::AskView(AskModel& model, const QImage& picture, double scale,
                 const QStringList& suggestions, bool seesImages,
                 std::function<void(const QString&)> ask, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , ask_(std::move(ask)) {
    setObjectName(QStringLiteral("askView"));
    setMinimumSize(minimumWidth, minimumHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    palette.setColor(QPalette::WindowText, DS::Graphite::g100);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makePreview(picture, scale), 0, Qt::AlignHCenter);

    auto* scroll = new QScrollArea;
    // The content follows the width of the scroll area, so long turns wrap and only vertical
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    conversation_ = new QVBoxLayout(content);
    conversation_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    conversation_->setSpacing(kTurnSpacing);
    conversation_->addWidget(makeNote(suggestions, seesImages));
    // Takes up the free height below the turns. showTurns inserts just before this last item, so
    // nothing may be added to the layout after it.
    conversation_->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setPalette(textPalette(DS::Graphite::g700));
    column->addWidget(divider);
    column->addWidget(makeInputRow());

    connect(&model_, &AskModel::turnsChanged, this, &AskView::showTurns);
    connect(&model_, &AskModel::busyChanged, this, &AskView::showBusy);
    // The comparison keeps the cursor in place while the user types: the draft then already equals
    // the field's text, and setText would move the cursor to the end. It matters when the draft is
    // changed from outside, as when it is cleared after sending.
    connect(&model_, &AskModel::draftChanged, this, [this] {
        if (field_->text() != model_.draft())
            field_->setText(model_.draft());
        showBusy();
    });
    // The model may already hold turns or a draft, and no signal tells of those, so both parts are
    // brought up to date once by hand.
    showTurns();
    showBusy();
}

// A picture of 2880 × 1800 pixels at scale 2 is 1440 × 900 points. The box is 340 × 160, so the
// height decides and 256 × 160 is shown; on a screen with a pixel ratio of 2 the pixmap has 512 ×
// 320 pixels. A picture smaller than the box is not enlarged, and a scale of zero or less counts
// pixels as points.
QWidget* AskView::makePreview(const QImage& picture, double scale) {
    // The picture at its point size, fitted into the preview's box and rounded off.
    const QSizeF points = scale > 0 ? QSizeF(picture.size()) / scale : QSizeF(picture.size());
    const QSizeF box(minimumWidth - 2 * kMargin, kPreviewMaxHeight);
    QSizeF shown = points;
    if (!points.isEmpty() && (points.width() > box.width() || points.height() > box.height()))
        shown = points.scaled(box, Qt::KeepAspectRatio);
    const qreal dpr = devicePixelRatioF();
    // A null or extremely thin picture would round to an empty pixmap, which can't be painted on,
    // so each side is at least one pixel.
    QPixmap pixmap((shown * dpr).toSize().expandedTo(QSize(1, 1)));
    // Set before painting, so that the painter works in points and `target` covers the whole
    // pixmap.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(QPointF(0, 0), shown);
        painter.setClipPath(DS::continuousRoundedRect(target, kCornerRadius));
        painter.drawImage(target, picture);
    }

    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(kMargin, kPreviewTop, kMargin, 0);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("askPreview"));
    preview->setPixmap(pixmap);
    // The effect follows the pixmap's transparency, so the shadow has the rounded shape of the
    // clipped picture. The label takes ownership of the effect.
    auto* shadow = new QGraphicsDropShadowEffect(preview);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    preview->setGraphicsEffect(shadow);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    return holder;
}

QWidget* AskView::makeNote(const QStringList& suggestions, bool seesImages) {
    note_ = new QWidget;
    auto* layout = new QVBoxLayout(note_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(QStringLiteral("lock.shield"), 11, DS::Graphite::g300,
                                    devicePixelRatioF()));
    // The wording is chosen once, when the window is built; a later change in what the model can
    // read doesn't alter it.
    noteLabel_ = wrappedLabel(
        seesImages ? QStringLiteral("Answers use what's on screen, on this computer.")
                   : QStringLiteral("Answers use the text in the screenshot, on this computer."),
        DS::systemFont(11), DS::Graphite::g300);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(noteLabel_, 1);
    layout->addLayout(row);

    for (const QString& suggestion : suggestions) {
        auto* button = new QPushButton(suggestion);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(DS::systemFont(kTextSize));
        button->setPalette(textPalette(DS::accent));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; "
                                             "padding: 0; color: %1; }")
                                  .arg(DS::accent.name()));
        // The suggestion is captured by value, since the loop variable refers to the caller's
        // list. It goes straight to `ask_` without passing through the draft.
        connect(button, &QPushButton::clicked, this, [this, suggestion] { ask_(suggestion); });
        layout->addWidget(button, 0, Qt::AlignLeft);
        suggestions_ << button;
    }
    return note_;
}

QWidget* AskView::makeInputRow() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(kInputMargin, kInputMargin, kInputMargin, kInputMargin);
    row->setSpacing(8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("askField"));
    field_->setPlaceholderText(QStringLiteral("Ask anything about this screenshot"));
    field_->setClearButtonEnabled(false);
    // Typing stores the text in the model, whose draftChanged then updates the send button.
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setDraft(text); });
    // Return works even while the send button is disabled, so `ask_` itself has to turn away empty
    // questions and those sent during a running one.
    connect(field_, &QLineEdit::returnPressed, this, [this] { ask_(model_.draft()); });
    send_ = new QToolButton;
    send_->setObjectName(QStringLiteral("askSend"));
    send_->setAutoRaise(true);
    send_->setToolTip(QStringLiteral("Ask"));
    send_->setIcon(Symbols::icon(QStringLiteral("arrow.up.circle.fill"), DS::accent));
    // A quarter larger than the symbol size: 20 × 5 / 4 gives 25.
    send_->setIconSize(QSize(kSendSymbolSize, kSendSymbolSize) * 5 / 4);
    connect(send_, &QToolButton::clicked, this, [this] { ask_(model_.draft()); });
    row->addWidget(field_, 1);
    row->addWidget(send_, 0, Qt::AlignVCenter);
    return holder;
}

void AskView::showTurns() {
    const QList<AskModel::Turn>& turns = model_.turns();
    // The note is hidden, not deleted: a click on one of its suggestions can lead here while that
    // button is still handling the click.
    note_->setVisible(turns.isEmpty());
    // The entries are rebuilt from scratch on every change. Deleting a widget also takes it out of
    // the layout, so the note and the stretch are what remains.
    for (QWidget* view : std::as_const(turnViews_))
        delete view;
    turnViews_.clear();
    // Each turn: the question, then its answer or a "Thinking…" row. The stretch stays last.
    for (const AskModel::Turn& turn : turns) {
        auto* entry = new QWidget;
        auto* layout = new QVBoxLayout(entry);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(wrappedLabel(turn.question, DS::systemFont(kTextSize, QFont::DemiBold),
                                       DS::Graphite::g100));
        if (turn.answer) {
            QLabel* answer =
                wrappedLabel(*turn.answer, DS::systemFont(kTextSize), DS::Graphite::g200);
            answer->setObjectName(QStringLiteral("askAnswer"));
            // Only answers can be selected and copied; the labels for questions and for waiting
            // stay inert.
            answer->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
            layout->addWidget(answer);
        } else {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* spinner = new QProgressBar;
            // An equal minimum and maximum of 0 turns the bar into a busy indicator without a
            // percentage.
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(32, 6);
            row->addWidget(spinner, 0, Qt::AlignVCenter);
            row->addWidget(wrappedLabel(QStringLiteral("Thinking…"), DS::systemFont(kTextSize),
                                        DS::Graphite::g300),
                           1, Qt::AlignVCenter);
            layout->addLayout(row);
        }
        // With the note and the stretch the count is 2, so the first turn goes to index 1 and the
        // next to index 2, which keeps them in order above the stretch.
        conversation_->insertWidget(conversation_->count() - 1, entry);
        turnViews_ << entry;
    }
}

void AskView::showBusy() {
    // Runs on changes of both busy and draft, since either can switch the button.
    send_->setEnabled(!model_.busy() && !model_.draft().isEmpty());
}

QAbstractButton* AskView::sendButton() const {
    return send_;
}

bool AskView::noteShown() const {
    // Asks for the explicit hidden state, so the result holds even before the window is on screen,
    // when isVisible would be false.
    return !note_->isHidden();
}

QString AskView::noteText() const {
    return noteLabel_->text();
}

void AskView::closeEvent(QCloseEvent* event) {
    // The handler runs inside this event, so it must not delete the view directly; the event still
    // has to return through it.
    event->accept();
    if (onClose_)
        onClose_();
}
