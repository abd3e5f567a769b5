/*
 * Lays out the permissions page of the welcome guide and keeps it in step with one status object.
 * The constructor builds three permission rows, a relaunch hint and a try-it row, points each
 * row's action at a request on the status, and then listens for the status's change signal. Each
 * signal leads to refreshRows, which reads the status anew and sets texts, states, highlights and
 * the hint's visibility, so no copy of a permission is stored here. The ring around a highlighted
 * row is not part of the row: paintEvent draws it on the page, behind the rows.
 */
#include "onboarding/PermissionsStep.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/SymbolLabel.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionStatus.h"
#include "onboarding/ShortcutCaps.h"
#include "onboarding/StepCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// The status is held by reference and used by the row actions long after construction, so it has
// to live at least as long as this widget. The label and the caps start as children of the page
// because their row does not exist yet in the initializer list.
PermissionsStep::PermissionsStep(PermissionStatus& status, ShortcutStore* shortcuts,
                                 std::function<void()> relaunch, QWidget* parent)
    : QWidget(parent)
    , status_(status)
    , screen_(new PermissionRow(QStringLiteral("rectangle.dashed.badge.record"),
                                QColor(47, 128, 237), QStringLiteral("Screen Recording"), this))
    , hint_(new QWidget(this))
    , accessibility_(new PermissionRow(QStringLiteral("accessibility"), QColor(91, 108, 255),
                                       QStringLiteral("Accessibility"), this))
    , media_(new PermissionRow(QStringLiteral("mic.fill"), QColor(229, 72, 77),
                               QStringLiteral("Microphone and Camera"), this))
    , tryIt_(new QLabel(this))
    , caps_(new ShortcutCaps(AppAction::allInOne, false, shortcuts, this)) {
    auto* layout = new QVBoxLayout(this);
    // 4 points at the sides leave room for the ring around a highlighted card.
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(14);
    layout->addWidget(OnboardingText::heading(QStringLiteral("Permissions"), this));

    // A click only sends the request. Nothing here touches the row until the status emits changed
    // and refreshRows reads the result; the other two actions work the same way.
    screen_->action = [this] { status_.requestScreen(); };
    layout->addWidget(screen_);

    // The relaunch hint, in the panel's light grey.
    QPalette grey = hint_->palette();
    grey.setColor(QPalette::WindowText, DS::Graphite::g200);
    hint_->setPalette(grey);
    auto* hint = new QHBoxLayout(hint_);
    hint->setContentsMargins(16, 0, 16, 0);
    hint->setSpacing(8);
    hint->addWidget(new SymbolLabel(QStringLiteral("arrow.clockwise"), 11, hint_));
    auto* hintText = new QLabel(
        QStringLiteral(
            "Screen capture needs an X11 session. Start Vistrel in one, then reopen it."),
        hint_);
    hintText->setFont(DS::systemFont(11.5));
    hintText->setWordWrap(true);
    hint->addWidget(hintText, 1);
    auto* reopen = new SecondaryButtonStyle(QStringLiteral("Reopen App"), 26, hint_);
    hint->addWidget(reopen);
    // The callback moves into the closure, so the parameter is empty from here on. An empty
    // callback is allowed: the button then does nothing.
    connect(reopen, &QAbstractButton::clicked, this, [relaunch = std::move(relaunch)] {
        if (relaunch)
            relaunch();
    });
    layout->addWidget(hint_);

    accessibility_->setDetail(QStringLiteral("Shows keystrokes in recordings and powers "
                                             "Auto-scroll"));
    accessibility_->action = [this] { status_.requestAccessibility(); };
    layout->addWidget(accessibility_);

    media_->action = [this] { status_.requestMedia(); };
    layout->addWidget(media_);

    // The flexible space (at least the spacing on both of its sides) keeps the try-it row
    // at the bottom.
    layout->addStretch(1);

    auto* row = new StepCard(0.03, 0, this);
    row->setFixedHeight(54);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 0, 16, 0);
    rowLayout->setSpacing(12);
    // From here the label belongs to the bottom row, as the caps do further down, so its position
    // is relative to that row and it is deleted with it.
    tryIt_->setParent(row);
    tryIt_->setFont(DS::systemFont(12));
    QPalette soft = tryIt_->palette();
    soft.setColor(QPalette::WindowText, QColor(174, 179, 192));
    tryIt_->setPalette(soft);
    rowLayout->addWidget(tryIt_);
    rowLayout->addStretch(1);
    caps_->setParent(row);
    rowLayout->addWidget(caps_);
    layout->addWidget(row);

    // With this page as the context object the connection ends when the page is deleted, even
    // though the status lives on. The direct call after it fills the rows for the first time,
    // without waiting for a change.
    connect(&status_, &PermissionStatus::changed, this, [this] { refreshRows(); });
    refreshRows();
}

// Works from the two statuses alone, so it can be called without a page. An authorized microphone
// with a restricted camera gives "No camera found" and the allowed state, as the missing camera is
// left out of the test. An authorized microphone with a camera that is present but not authorized
// gives the optional state.
PermissionsStep::MediaCard PermissionsStep::mediaCard(AuthorizationStatus mic,
                                                      AuthorizationStatus camera) {
    using A = AuthorizationStatus;
    const bool hasMic = mic != A::restricted;
    const bool hasCamera = camera != A::restricted;
    // Has to come before the test for allowed: with both devices missing, each half of that test
    // would be true and the card would claim to be allowed.
    if (!hasMic && !hasCamera)
        return {QStringLiteral("No microphone or camera found"), PermissionRow::State::absent()};
    const QString detail = !hasMic      ? QStringLiteral("Optional. No microphone found")
                           : !hasCamera ? QStringLiteral("Optional. No camera found")
                                        : QStringLiteral("Optional. Asked the first time you "
                                                         "turn them on");
    const bool allowed =
        (!hasMic || mic == A::authorized) && (!hasCamera || camera == A::authorized);
    return {detail, allowed ? PermissionRow::State::allowed() : PermissionRow::State::optional()};
}

QString PermissionsStep::tryItText() const {
    return tryIt_->text();
}

void PermissionsStep::refreshRows() {
    const bool screen = status_.screen();
    const bool asked = status_.askedScreen();
    // Separates a first visit from a request that has not worked yet. Not asked: "Allow…" and no
    // hint. Asked but still not readable: "Show How…", the text about reopening, and the hint.
    // Once the screen is readable the hint goes, whether it was asked for or not.
    const bool missingAfterAsking = asked && !screen;
    screen_->setDetail(missingAfterAsking
                           ? QStringLiteral("Follow the steps shown, then reopen the app")
                           : QStringLiteral("Required for every screenshot and recording"));
    screen_->setState(screen ? PermissionRow::State::allowed()
                             : PermissionRow::State::needed(asked ? QStringLiteral("Show How…")
                                                                  : QStringLiteral("Allow…")));
    screen_->setHighlighted(!screen);
    hint_->setVisible(missingAfterAsking);

    accessibility_->setState(status_.accessibility()
                                 ? PermissionRow::State::allowed()
                                 : PermissionRow::State::needed(QStringLiteral("Allow…")));
    // Waits for the screen permission, so at most one row is highlighted at a time: the screen row
    // first, then this one, then none. The media row is optional and never takes a turn.
    accessibility_->setHighlighted(screen && !status_.accessibility());

    const MediaCard media = mediaCard(status_.mic(), status_.camera());
    media_->setDetail(media.detail);
    media_->setState(media.state);
    media_->setHighlighted(false);

    tryIt_->setText(screen ? QStringLiteral("Try it now: press")
                           : QStringLiteral("Once allowed, try"));
    // The ring lies outside the rows' own rectangles and is painted by this page, so the page
    // itself must be repainted when a highlight moves.
    QWidget::update();
}

// The ring behind a highlighted card: 4 points beyond it on every side, faintly accent.
void PermissionsStep::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const PermissionRow* row : {screen_, accessibility_, media_}) {
        if (!row->showsRing() || !row->isVisible())
            continue;
        // The 4 points match the side margins of the layout: a row starts at x = 4, so its ring
        // starts at 0 and is not cut off. Children are painted after their parent, which puts the
        // ring behind the card.
        const QRectF ring = QRectF(row->geometry()).adjusted(-4, -4, 4, 4);
        p.fillPath(DS::continuousRoundedRect(ring, 17), QColor(124, 140, 255, 31));
    }
}
