/*
 * Lays out the control row with playback, times, the Add menu and the editing buttons, and passes
 * clicks either to the model or to the callbacks handed in by the owner. It keeps no copy of the
 * project: labels and button visibility are read from the model again when its signals arrive.
 * Playhead and timeline changes refresh the times, selection changes refresh the buttons, and the
 * Add menu is rebuilt whenever it is about to open.
 */
#include "studio/window/StudioTransport.h"

#include "core/TestLog.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/TextLabel.h"
#include "export/MediaExport.h"
#include "studio/model/EditTimeline.h"
#include "studio/window/StudioModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kButtonHeight = 28;

// Writes the colour in style sheet form, with the alpha as a whole number up to 255: 0.08 gives
// 20.4, so 20. The colour's own alpha is ignored in favour of the argument.
QString rgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(int(std::lround(alpha * 255)));
}

// The secondary button of the design system as a tool button: light text and symbol on a
// faint white pill with a hairline rim.
QToolButton* secondaryButton(const QString& text, const QString& symbol, const QString& help,
                             QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(Symbols::icon(symbol, DS::Graphite::g100));
    button->setIconSize(QSize(15, 15));
    // An empty text makes an icon-only button, and the style below then takes 6 pixels of side
    // padding in place of 10.
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    // A tool button with keyboard focus would take Space as a click on itself, and Space is meant
    // for play and pause.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(DS::systemFont(12.5, QFont::DemiBold));
    button->setFixedHeight(kButtonHeight);
    button->setCursor(Qt::ArrowCursor);
    // The :open state keeps the button lit while its menu is showing, and the menu-indicator rule
    // removes the small arrow Qt would otherwise draw.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 9px; padding: 0px %4px; }"
                       "QToolButton:pressed, QToolButton:open { background: %5; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }")
            .arg(DS::Graphite::g100.name(), rgba(Qt::white, 0.08), rgba(Qt::white, 0.09),
                 QString::number(text.isEmpty() ? 6 : 10), rgba(Qt::white, 0.14)));
    return button;
}

} // namespace

StudioTransport::StudioTransport(StudioModel& model, StudioActions actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);

    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("playPause"));
    play_->setIcon(QIcon(
        Symbols::pixmap(QStringLiteral("playpause.fill"), 13, Qt::white, devicePixelRatioF())));
    play_->setIconSize(QSize(17, 17));
    play_->setFixedSize(34, 28);
    play_->setFocusPolicy(Qt::NoFocus);
    play_->setToolTip(QStringLiteral("Play / Pause (Space)"));
    play_->setAccessibleName(QStringLiteral("Play or pause"));
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                        " border-radius: 8px; }"
                                        "QToolButton:pressed { background: %2; }")
                             .arg(rgba(Qt::white, 0.08), rgba(Qt::white, 0.14)));
    connect(play_, &QToolButton::clicked, this, [this] {
        // The owner may leave a callback empty; the button then does nothing.
        if (actions_.playPause)
            actions_.playPause();
    });
    row->addWidget(play_);

    auto* times = new QHBoxLayout;
    times->setSpacing(4);
    const QFont timeFont = DS::systemFont(12, QFont::DemiBold);
    // Both time labels start out empty and get their text from updateTimes() at the end of the
    // constructor.
    time_ = TextLabel::make(QString(), timeFont, Qt::white, this);
    time_->setObjectName(QStringLiteral("time"));
    total_ = TextLabel::make(QString(), timeFont, DS::Graphite::g400, this);
    total_->setObjectName(QStringLiteral("total"));
    times->addWidget(time_);
    times->addWidget(total_);
    row->addLayout(times);

    edited_ = TextLabel::make(QString(), DS::systemFont(11), DS::Graphite::g400, this);
    edited_->setObjectName(QStringLiteral("editedNote"));
    row->addWidget(edited_);
    // The stretch takes up the free width, so the buttons added after it sit at the right end of
    // the row.
    row->addStretch(1);

    add_ = secondaryButton(QStringLiteral("Add"), QStringLiteral("plus"),
                           QStringLiteral("Add a zoom, cut, speed-up, mask, highlight, or hidden "
                                          "cursor at the playhead"),
                           this);
    add_->setObjectName(QStringLiteral("add"));
    menu_ = new QMenu(add_);
    // aboutToShow comes just before the menu appears, so the items and their enabled states match
    // the project at that moment.
    connect(menu_, &QMenu::aboutToShow, this, &StudioTransport::fillAddMenu);
    add_->setMenu(menu_);
    // A click opens the menu at once; the button has no action of its own.
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->installEventFilter(this);
    row->addWidget(add_);

    autoZoom_ = secondaryButton(QStringLiteral("Auto Zoom"), QStringLiteral("wand.and.stars"),
                                QStringLiteral("Rebuild zooms from your clicks"), this);
    autoZoom_->setObjectName(QStringLiteral("autoZoom"));
    connect(autoZoom_, &QToolButton::clicked, this, [this] { model_.autoZoom(); });
    row->addWidget(autoZoom_);

    copyFrame_ = secondaryButton({}, QStringLiteral("photo.on.rectangle"),
                                 QStringLiteral("Copy this frame as an image"), this);
    copyFrame_->setObjectName(QStringLiteral("copyFrame"));
    copyFrame_->setAccessibleName(QStringLiteral("Copy frame"));
    connect(copyFrame_, &QToolButton::clicked, this, [this] {
        if (actions_.copyFrame)
            actions_.copyFrame();
    });
    copyFrame_->installEventFilter(this);
    row->addWidget(copyFrame_);

    delete_ = secondaryButton(QStringLiteral("Delete"), QStringLiteral("trash"),
                              QStringLiteral("Delete the selected item (Backspace)"), this);
    delete_->setObjectName(QStringLiteral("delete"));
    connect(delete_, &QToolButton::clicked, this, [this] { model_.deleteSelected(); });
    row->addWidget(delete_);

    connect(&model_, &StudioModel::playheadChanged, this, &StudioTransport::updateTimes);
    connect(&model_, &StudioModel::timelineChanged, this, &StudioTransport::updateTimes);
    connect(&model_, &StudioModel::selectionChanged, this, &StudioTransport::updateControls);
    // The signals report later changes only, so the first state is filled in by hand. The menu is
    // filled too and has its items before it is first opened.
    updateTimes();
    updateControls();
    fillAddMenu();
}

// True for a single piece at normal speed that covers the whole recording, within 0.0001 seconds
// at each end. For a recording of 60 seconds, a piece from 0 to 59.99995 still counts as unedited,
// while one starting at 0.5 does not. A timeline with no pieces counts as edited.
bool StudioTransport::isUnedited(const EditTimeline& timeline) {
    const QList<EditTimeline::Piece>& pieces = timeline.pieces();
    if (pieces.size() != 1)
        return false;
    const EditTimeline::Piece& only = pieces.first();
    return only.rate == 1 && only.sourceStart <= 0.0001 &&
           only.sourceEnd >= timeline.sourceDuration() - 0.0001;
}

// Time and total are in output time, after cuts and speed changes, while the note gives the length
// of the recording. With 20 of 60 seconds cut, the total stands for 40 and the note for 60.
void StudioTransport::updateTimes() {
    time_->setText(MediaExport::durationString(model_.outputTime()));
    total_->setText(QStringLiteral("/ ") +
                    MediaExport::durationString(model_.timeline().outputDuration()));
    const bool edited = !isUnedited(model_.timeline());
    edited_->setText(edited ? QStringLiteral("edited from ") +
                                  MediaExport::durationString(model_.duration())
                            : QString());
    // A hidden label gives up its place and spacing in the row, which an empty one would not.
    edited_->setVisible(edited);
}

void StudioTransport::updateControls() {
    const auto& track = model_.track();
    // Zooms are rebuilt from clicks, so the button needs a recorded track with at least one. The
    // track is tested first because it may be absent.
    autoZoom_->setVisible(track && !track->clicks.isEmpty());
    delete_->setVisible(model_.selection().has_value());
}

// Fills the menu before handing it out, so a caller that does not open it still sees the current
// items. Actions taken from an earlier call are gone after this.
QMenu* StudioTransport::addMenu() {
    fillAddMenu();
    return menu_;
}

void StudioTransport::fillAddMenu() {
    // The actions belong to the menu, so clearing it deletes them along with their connections,
    // and repeated filling leaves no doubled items.
    menu_->clear();
    const QColor tint = DS::Graphite::g100;
    // Each item reads the playhead when it is chosen, not when the menu was opened.
    auto item = [this, tint](const QString& title, const QString& symbol,
                             std::function<void(double)> run) {
        // The action is returned so that the caller can disable it; the callback itself moves into
        // the connection and lives as long as that does.
        QAction* action = menu_->addAction(Symbols::icon(symbol, tint), title);
        connect(action, &QAction::triggered, this,
                [this, run = std::move(run)] { run(model_.currentTime()); });
        return action;
    };
    // The callbacks below outlive this function. They refer to the model itself through this
    // reference and not to a local, so the model has to exist for as long as the menu does.
    StudioModel& m = model_;
    item(QStringLiteral("Zoom"), QStringLiteral("plus.magnifyingglass"),
         [&m](double t) { m.addSegment(t); });
    menu_->addSeparator();
    item(QStringLiteral("Cut"), QStringLiteral("scissors"),
         [&m](double t) { m.addClipEdit(ClipEdit::Kind::cut, t); });
    item(QStringLiteral("Speed Up"), QStringLiteral("hare"),
         [&m](double t) { m.addClipEdit(ClipEdit::Kind::speed, t); });
    menu_->addSeparator();
    // The order of the rows is the order of the items in the menu.
    const struct {
        EffectSpan::Kind kind;
        const char* symbol;
    } effects[] = {
        {EffectSpan::Kind::blur, "drop.halffull"},
        {EffectSpan::Kind::pixelate, "square.grid.3x3.fill"},
        {EffectSpan::Kind::highlight, "rectangle.dashed.badge.record"},
        {EffectSpan::Kind::hideCursor, "cursorarrow.slash"},
    };
    for (const auto& e : effects) {
        // Copied out because the table is gone by the time an item is chosen; the lambda keeps its
        // own value.
        const EffectSpan::Kind kind = e.kind;
        item(title(kind), QString::fromUtf8(e.symbol),
             [&m, kind](double t) { m.addEffect(kind, t); });
    }
    // Asked anew at each filling, so the item and its separator appear just for a recording with a
    // camera.
    if (model_.hasCamera()) {
        menu_->addSeparator();
        item(QStringLiteral("Camera Layout Change"), QStringLiteral("person.crop.rectangle"),
             [&m](double t) { m.addCameraSpan(t); });
    }
    menu_->addSection(QStringLiteral("Quick Edits"));
    // The quick edits take the time that item() passes but do not use it: they are not tied to the
    // playhead.
    QAction* pauses = item(QStringLiteral("Remove Pauses"), QStringLiteral("waveform.path"),
                           [&m](double) { m.removePauses(); });
    // Either source is enough: a transcript with content, or voice data in the model. With
    // neither, the item stays visible but greyed out.
    pauses->setEnabled(!model_.settings().transcript().isEmpty() || model_.voice().has_value());
    item(QStringLiteral("Remove Filler Words"), QStringLiteral("text.badge.minus"),
         [&m](double) { m.removeFillerWords(); });
    QAction* typing = item(QStringLiteral("Speed Up Typing"), QStringLiteral("keyboard"),
                           [&m](double) { m.speedUpTyping(); });
    // Greyed out when the model reports no typing bursts, as there would be nothing to speed up.
    typing->setEnabled(!model_.typingBursts().empty());
}

bool StudioTransport::eventFilter(QObject* watched, QEvent* event) {
    // The test log tells where the Add menu's and the Copy Frame buttons are in their
    // window, so that a test driving the real window can press them.
    auto* button = qobject_cast<QWidget*>(watched);
    // Matching `watched` against the two buttons comes first and ensures that `button` is not null
    // when it is used further on. Moves are logged as well as the first showing, because the
    // layout shifts the buttons when the row changes.
    if ((watched == add_ || watched == copyFrame_) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show) && TestLog::enabled() &&
        button->isVisible()) {
        // The centre is given in window coordinates, so a press there lands on the button wherever
        // the row lies in its window.
        const QPoint centre = button->mapTo(window(), button->rect().center());
        TestLog::record(watched == add_ ? QStringLiteral("studio-add-button")
                                        : QStringLiteral("studio-copy-frame-button"),
                        {{"x", centre.x()}, {"y", centre.y()}});
    }
    // The event is observed and not consumed: the base class returns false, and the button goes on
    // to handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void StudioTransport::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    const QColor line(255, 255, 255, 15); // white at 6 %
    p.fillRect(QRect(0, 0, width(), 1), line);
    // The last pixel row is height() - 1; a line at height() would fall outside the widget.
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
}
