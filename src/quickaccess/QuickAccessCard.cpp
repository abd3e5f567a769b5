/*
 * Runs the life of one card, from building its model, view and panel to the slide-out that ends in
 * its deletion. The view's buttons and gestures come back through a set of callbacks. A close is a
 * request to the manager, while animateOut does the visible exit and schedules the deletion. The
 * full picture may be dropped in favour of the library's file, so an action that needs it asks
 * image() or imageForAction(). There is one current animation, which a new move or an exit stops
 * before starting its own.
 */
#include "quickaccess/QuickAccessCard.h"

#include "core/TestLog.h"
#include "core/settings/QuickAccessPrefs.h"
#include "design/HUD.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCardView.h"
#include "quickaccess/QuickAccessLayout.h"
#include "quickaccess/QuickAccessManager.h"
#include "quickaccess/QuickAccessPanel.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
// What the card draws: the image scaled down to twice the card's size (enough for a HiDPI
// screen), filling it as the view does.
ScreenImage thumbnail(const ScreenImage& image, QSize cardSize) {
    const QSize most = cardSize * 2;
    // A picture that is null or fits in both directions is passed through unscaled.
    if (image.isNull() ||
        (image.image.width() <= most.width() && image.image.height() <= most.height()))
        return image;
    // The expanding mode covers the whole box, so one side may exceed it: a 3840 × 2160 image on a
    // 200 × 150 card has a 400 × 300 box and becomes 533 × 300.
    const QSize fitted = image.image.size().scaled(most, Qt::KeepAspectRatioByExpanding);
    return {image.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            image.scale};
}

QJsonObject frameFields(const QRect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}
} // namespace

QSize QuickAccessCard::size(QSizeF imagePoints, const Defaults& defaults) {
    const double factor =
        QuickAccessLayout::sizeFactor(QuickAccessPrefs::overlaySize.value(defaults));
    return QuickAccessLayout::cardSize(imagePoints, factor);
}

QuickAccessCard::QuickAccessCard(const QuickAccessEntry& entry, QuickAccessManager* manager)
    : QObject(manager)
    , entry_(entry)
    , manager_(manager)
    , defaults_(manager->defaults()) {
    // Set in the body because it needs defaults_, and before the model because the thumbnail needs
    // it.
    cardSize_ = size(entry.image.pointSize(), defaults_);
    model_ = new CardModel(thumbnail(entry.image, cardSize_), CardModel::badgeFor(entry.media),
                           entry.media.has_value(), CardModel::infoFor(entry), this);

    // The view stores these callbacks; the guarded pointer makes a call that comes after the
    // card's deletion do nothing.
    QPointer<QuickAccessCard> self(this);
    const auto weakly = [self](void (QuickAccessCard::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    CardActions actions;
    actions.copy = weakly(&QuickAccessCard::copy);
    actions.save = [self] {
        // Alt-click often moves windows on X11: Shift asks for the save panel too.
        const auto modifiers = QGuiApplication::queryKeyboardModifiers();
        if (self)
            self->save(modifiers & (Qt::AltModifier | Qt::ShiftModifier));
    };
    actions.saveAs = [self] {
        if (self)
            self->save(true);
    };
    actions.annotate = weakly(&QuickAccessCard::annotate);
    actions.pin = weakly(&QuickAccessCard::pin);
    actions.ocr = weakly(&QuickAccessCard::recognizeText);
    actions.studio = weakly(&QuickAccessCard::openInStudio);
    actions.redact = weakly(&QuickAccessCard::redact);
    actions.close = weakly(&QuickAccessCard::close);
    actions.hover = [self](bool inside) {
        if (self)
            self->hover(inside);
    };
    actions.drag = [self]() -> QMimeData* { return self ? self->dragData() : nullptr; };
    // A swipe passes its own direction on, where close() uses -1.
    actions.swipe = [self](int direction) {
        if (self && self->manager_)
            self->manager_->dismiss(self, true, direction);
    };
    view_ = new QuickAccessCardView(model_, cardSize_, actions);
    panel_ = new QuickAccessPanel(view_);
    panel_->resize(QuickAccessLayout::panelSize(cardSize_));

    autoClose_.setSingleShot(true);
    connect(&autoClose_, &QTimer::timeout, this, &QuickAccessCard::close);
    scheduleAutoClose();
    // This has to come after the model is built: the thumbnail and the pixel size are read from
    // the full image, which may be gone after this call.
    releaseImage();
}

QuickAccessCard::~QuickAccessCard() {
    // The panel was made without the card as its parent, so it is deleted by hand.
    delete panel_;
}

void QuickAccessCard::placeOffscreen(const QRect& start) {
    panel_->setGeometry(start);
    panel_->setWindowOpacity(0);
    // The next visible moveTo reads this flag and lets the panel slide from here instead of
    // placing it at its target first.
    startsOffscreen_ = true;
}

void QuickAccessCard::moveTo(const QRect& target, bool visible) {
    target_ = target;
    // A group deletes itself once stopped, and the guarded pointer is then null. Stopping midway
    // emits no finished signal, so no hover check runs for a place the card never reached.
    if (animation_)
        animation_->stop();
    if (!visible) {
        // An overflowing card stays in the stack but neither shows nor catches clicks.
        shown_ = false;
        panel_->hide();
        return;
    }
    if (!panel_->isVisible()) {
        // A card back from overflow fades in at its new place.
        if (!startsOffscreen_) {
            panel_->setGeometry(target);
            panel_->setWindowOpacity(0);
        }
        startsOffscreen_ = false;
        panel_->orderFront();
    }
    shown_ = true;
    auto* group = new QParallelAnimationGroup(this);
    auto* move = new QPropertyAnimation(panel_, "geometry", group);
    move->setDuration(QuickAccessManager::slideInMs);
    move->setEasingCurve(QEasingCurve::OutCubic);
    // Without a start value the animation begins at the current geometry, so a card interrupted
    // midway goes on from where it is.
    move->setEndValue(target);
    auto* fade = new QPropertyAnimation(panel_, "windowOpacity", group);
    fade->setDuration(QuickAccessManager::slideInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(1.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    // Where the card came to rest decides its hover, not where it was.
    connect(group, &QAbstractAnimation::finished, view_, &QuickAccessCardView::recheckHover);
    animation_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
    // Later moves and returns from overflow are not recorded again.
    if (!loggedShown_) {
        loggedShown_ = true;
        TestLog::record("card-shown", frameFields(target));
    }
}

void QuickAccessCard::animateOut(int direction) {
    // From here on scheduleAutoClose refuses to start the timer, and a late editor or redaction
    // result goes to the remembered entry instead of this card.
    leaving_ = true;
    autoClose_.stop();
    if (animation_)
        animation_->stop();
    const QRect from = panel_->geometry();
    // The deletion is deferred because this can run inside a click handler of the card's own view,
    // which has to return before its objects go.
    const auto finish = [this] {
        panel_->hide();
        TestLog::record("card-closed", frameFields(target_));
        deleteLater();
    };
    // A hidden card has nothing to animate, so it finishes at once.
    if (!panel_->isVisible()) {
        finish();
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    auto* move = new QPropertyAnimation(panel_, "geometry", group);
    move->setDuration(QuickAccessManager::slideOutMs);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    // A panel 300 wide leaving in direction -1 ends 180 to the left.
    move->setEndValue(from.translated(int(std::round(from.width() * 0.6 * direction)), 0));
    auto* fade = new QPropertyAnimation(panel_, "windowOpacity", group);
    fade->setDuration(QuickAccessManager::slideOutMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setEndValue(0.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    // Hiding and deletion depend on this signal, which a stop midway does not emit, so moveTo must
    // not be called on a card that is leaving.
    connect(group, &QAbstractAnimation::finished, this, finish);
    animation_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuickAccessCard::scheduleAutoClose() {
    // The old timer goes first, so a setting of zero or less leaves the card without a deadline
    // instead of with its former one.
    autoClose_.stop();
    const qint64 seconds = QuickAccessPrefs::overlayAutoCloseSeconds.value(defaults_);
    if (seconds <= 0 || leaving_)
        return;
    // The cap of one day keeps the milliseconds within an int: 86400 * 1000 is 86,400,000.
    autoClose_.start(int(std::min<qint64>(seconds, 24 * 3600) * 1000));
}

void QuickAccessCard::finishAction() {
    if (QuickAccessPrefs::overlayCloseAfterAction.value(defaults_))
        close();
}

void QuickAccessCard::close() {
    if (manager_)
        manager_->dismiss(this, true, -1);
}

void QuickAccessCard::hover(bool inside) {
    TestLog::record("card-hover", {{"inside", inside}});
    if (inside) {
        // The card does not time out under the pointer, and leaving starts the full period again,
        // not the rest of it.
        autoClose_.stop();
        prepareDragFile();
    } else {
        scheduleAutoClose();
    }
}

ScreenImage QuickAccessCard::image() const {
    if (!entry_.image.isNull() || !manager_)
        return entry_.image;
    // Releasing clears only the pixels, so the entry still has the scale to give the picture read
    // from the file.
    return manager_->libraryImage(entry_.historyID, entry_.image.scale);
}

void QuickAccessCard::releaseImage() {
    // A media card keeps its image. An image card keeps it until the library holds the item,
    // because until then there is no file to read it back from.
    if (!entry_.media && manager_ && manager_->libraryHolds(entry_.historyID))
        entry_.image.image = QImage();
}

std::optional<ScreenImage> QuickAccessCard::imageForAction() const {
    ScreenImage full = image();
    if (full.isNull()) {
        HUD::show(QStringLiteral("Can't read image"), QString(),
                  QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        return std::nullopt;
    }
    return full;
}

void QuickAccessCard::setImage(const ScreenImage& image) {
    // The new picture is held in full, so image() returns it rather than reading the library's
    // file, until releaseImage lets it go.
    entry_.image = image;
    entry_.savedURL.reset(); // the saved file no longer matches
    dragFileURL_.reset();    // the next drag makes a new file
    // Forgetting the future does not stop the job, but its file, made from the old image, is no
    // longer picked up.
    dragFileWork_.reset();
    model_->setImage(thumbnail(image, cardSize_));
    model_->setInfo(CardModel::infoFor(entry_));
}

void QuickAccessCard::savedFileRenamed(const QString& from, const QString& to) {
    // Both paths are compared because dragData may have taken the saved file as its drag file, and
    // then the two are equal.
    if (entry_.savedURL == from)
        entry_.savedURL = to;
    if (dragFileURL_ == from)
        dragFileURL_ = to;
}
