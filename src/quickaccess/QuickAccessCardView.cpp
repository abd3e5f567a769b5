/*
 * Draws a card and turns pointer input into the callbacks it was given. Hover is the central
 * state: mouse moves, leaving and recheckHover feed setHovering, which updates the model, starts
 * the veil animation, shows or hides the controls and tells the owner. Positions come from one
 * layout pass in placeButtons, which runs again when the size or the info text changes; visibility
 * and the drag hint rely on its last result. Drags and swipes are recognised here, but their
 * effect is left to the callbacks, which may be unset.
 */
#include "quickaccess/QuickAccessCardView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/InfoPill.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "quickaccess/CardButton.h"
#include "quickaccess/CardControlsLayout.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/GlassCardButton.h"
#include "quickaccess/QuickAccessLayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr qreal kRadius = 16;
// Horizontal scroll, in points, that makes a swipe.
constexpr qreal kSwipeDistance = 60;
const QString kDragHint = QStringLiteral("Drag anywhere");

// Runs `action` when set.
void run(const std::function<void()>& action) {
    if (action)
        action();
}
} // namespace

QuickAccessCardView::QuickAccessCardView(CardModel* model, QSize cardSize, CardActions actions,
                                         QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , cardSize_(cardSize)
    , actions_(std::move(actions))
    // A card already under the pointer starts with its veil shown.
    , hover_(new ControlAnimation(this, DS::spring(), model->hovering() ? 1 : 0)) {
    // Without tracking, moves arrive only while a mouse button is pressed, and hover depends on
    // them.
    setMouseTracking(true);
    copy_ = new PrimaryButtonStyle(QStringLiteral("Copy"), 30, false, true, this);
    save_ = new GlassCardButton(QStringLiteral("Save"), this);
    close_ = new CardButton(CardButton::Shape::corner, "xmark", "Close", this);
    corner_ =
        model_->isMedia()
            ? new CardButton(CardButton::Shape::corner, "wand.and.stars", "Open in Studio", this)
            : new CardButton(CardButton::Shape::corner, "pin.fill", "Pin to screen", this);
    info_ = new InfoPill(model_->info(), this);
    // The order in these lists matters: the clicks below are connected by index, and placeButtons
    // pairs each button with the layout's rectangle at the same index.
    if (model_->isMedia()) {
        bottomRow_ = {
            new CardButton(CardButton::Shape::square, "scissors", "Trim and export", this)};
    } else {
        bottomRow_ = {
            new CardButton(CardButton::Shape::square, "pencil.tip", "Annotate", this),
            new CardButton(CardButton::Shape::square, "text.viewfinder", "Copy text (OCR)", this),
            new CardButton(CardButton::Shape::square, "eye.slash", "Redact sensitive info", this)};
    }
    connect(copy_, &QAbstractButton::clicked, this, [this] { run(actions_.copy); });
    connect(save_, &QAbstractButton::clicked, this, [this] { run(actions_.save); });
    connect(close_, &QAbstractButton::clicked, this, [this] { run(actions_.close); });
    connect(corner_, &QAbstractButton::clicked, this,
            [this] { run(model_->isMedia() ? actions_.studio : actions_.pin); });
    if (model_->isMedia()) {
        connect(bottomRow_[0], &QAbstractButton::clicked, this, [this] { run(actions_.annotate); });
    } else {
        connect(bottomRow_[0], &QAbstractButton::clicked, this, [this] { run(actions_.annotate); });
        connect(bottomRow_[1], &QAbstractButton::clicked, this, [this] { run(actions_.ocr); });
        connect(bottomRow_[2], &QAbstractButton::clicked, this, [this] { run(actions_.redact); });
    }
    hoverControls_ = {copy_, save_, close_, corner_, info_};
    for (CardButton* b : bottomRow_)
        hoverControls_.append(b);
    // They start hidden even if the card is already hovered; placeButtons shows those that fit
    // once the view gets its size.
    for (QWidget* w : hoverControls_) {
        w->hide();
        // The buttons keep the hover alive: moving onto one does not leave the card.
        w->setMouseTracking(true);
    }
    connect(model_, &CardModel::imageChanged, this, qOverload<>(&QWidget::update));
    // A new text can change the pill's preferred size, so the whole layout is done again, not just
    // the pill's.
    connect(model_, &CardModel::infoChanged, this, [this] {
        info_->setText(model_->info());
        placeButtons();
    });
}

QRect QuickAccessCardView::cardRect() const {
    // The view is larger than the card by this padding, where the shadow and the growth on hover
    // are painted. Pointer tests therefore use this rectangle and not rect().
    const int pad = QuickAccessLayout::padding;
    return QRect(QPoint(pad, pad), cardSize_);
}

// Finds the two text buttons by their label and the others by their tooltip; an unknown name gives
// null.
QAbstractButton* QuickAccessCardView::button(const QString& name) const {
    if (name == "Copy")
        return copy_;
    if (name == "Save")
        return save_;
    for (auto* b : findChildren<CardButton*>())
        if (b->toolTip() == name)
            return b;
    return nullptr;
}

void QuickAccessCardView::resizeEvent(QResizeEvent*) {
    placeButtons();
}

// Measured anew on each call, so the layout follows the current info text and fonts.
CardControlsLayout::Parts QuickAccessCardView::parts() const {
    CardControlsLayout::Parts parts;
    parts.bottomButtons = int(bottomRow_.size());
    parts.info = info_->sizeHint();
    parts.dragHintWidth =
        int(std::ceil(QFontMetricsF(dragHintFont()).horizontalAdvance(kDragHint)));
    // The narrowest main button still shows its text whole, with a little room either side.
    const auto narrowest = [](const QAbstractButton* b) {
        // A text 24.4 wide gives 25 + 12 = 37, which leaves about 6 on either side.
        return int(std::ceil(QFontMetricsF(b->font()).horizontalAdvance(b->text()))) + 12;
    };
    parts.copyMinWidth = narrowest(copy_);
    parts.saveMinWidth = narrowest(save_);
    return parts;
}

QFont QuickAccessCardView::dragHintFont() {
    return DS::systemFont(10, QFont::Medium);
}

void QuickAccessCardView::placeButtons() {
    controls_ = CardControlsLayout::place(cardRect(), parts());
    // The list is rebuilt from nothing. A control that had room before and has none now gets a
    // null rectangle and must drop out, or showControls would show it at its old place.
    placed_.clear();
    const auto put = [this](QWidget* w, const QRect& r) {
        if (r.isNull())
            return;
        w->setGeometry(r);
        placed_.append(w);
    };
    put(copy_, controls_.copy);
    put(save_, controls_.save);
    put(close_, controls_.close);
    put(corner_, controls_.corner);
    put(info_, controls_.info);
    // The layout may give fewer rectangles than there are buttons; the rest stay out of placed_
    // and so stay hidden.
    for (qsizetype i = 0; i < bottomRow_.size() && i < controls_.bottomRow.size(); ++i)
        put(bottomRow_[i], controls_.bottomRow[i]);
    // A new layout can come while the pointer is over the card, so visibility is set again from
    // the model.
    showControls(model_->hovering());
}

void QuickAccessCardView::showControls(bool hovering) {
    // Controls the card has no room for stay hidden.
    for (QWidget* w : hoverControls_)
        w->setVisible(hovering && placed_.contains(w));
}

QRect QuickAccessCardView::dragHintRect() const {
    return model_->hovering() ? controls_.dragHint : QRect();
}

void QuickAccessCardView::setHovering(bool hovering) {
    // Each mouse move over the view comes through here, so only a real change goes on; otherwise
    // the owner would stop or restart its auto-close timer on every move.
    if (model_->hovering() == hovering)
        return;
    // The model changes first because painting and placing read the hover state from it. The owner
    // hears of it last, when the view already agrees with the model.
    model_->setHovering(hovering);
    hover_->setTarget(hovering ? 1 : 0);
    showControls(hovering);
    update();
    if (actions_.hover)
        actions_.hover(hovering);
}

void QuickAccessCardView::recheckHover() {
    // After a slide the card may lie under a pointer that has not moved, or no longer do so, and
    // no mouse move may have told of it. A hidden view counts as not hovered.
    setHovering(isVisible() && cardRect().contains(mapFromGlobal(QCursor::pos())));
}

void QuickAccessCardView::mouseMoveEvent(QMouseEvent* event) {
    setHovering(cardRect().contains(event->position().toPoint()));
    if (!pressAt_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The two axes are added up: with a start distance of 10, a move of 6 across and 4 down is
    // enough to start the drag.
    if ((event->position().toPoint() - *pressAt_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // exec below runs until the drop, and the release may not reach this view. The press is
    // forgotten first so that a later move cannot start a second drag from it.
    pressAt_.reset();
    // The whole card drags out its file.
    QMimeData* data = actions_.drag ? actions_.drag() : nullptr;
    // A missing file does not cancel the drag; it goes on with nothing to drop.
    if (!data)
        data = new QMimeData;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    const QImage& image = model_->image().image;
    if (!image.isNull())
        drag->setPixmap(QPixmap::fromImage(
            image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag->exec(Qt::CopyAction);
}

void QuickAccessCardView::mousePressEvent(QMouseEvent* event) {
    // A press in the padding is not a press on the card and cannot begin a drag.
    if (event->button() == Qt::LeftButton && cardRect().contains(event->position().toPoint()))
        pressAt_ = event->position().toPoint();
}

void QuickAccessCardView::mouseReleaseEvent(QMouseEvent*) {
    pressAt_.reset();
}

// The padding belongs to the view as well, so a pointer that moves from the card into it causes no
// leave; mouseMoveEvent ends the hover there.
void QuickAccessCardView::leaveEvent(QEvent*) {
    // Leaving the view for one of its own buttons is no leave of the card.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setHovering(false);
}

void QuickAccessCardView::wheelEvent(QWheelEvent* event) {
    // Only precise (touchpad) scrolls that run mostly sideways are swipes.
    const QPoint delta = event->pixelDelta();
    // A plain wheel that reports no pixel delta ends here, as does a diagonal with equal parts.
    // Ignoring the event lets it travel on to the parent.
    if (delta.isNull() || std::abs(delta.x()) <= std::abs(delta.y())) {
        event->ignore();
        return;
    }
    if (event->phase() == Qt::ScrollBegin)
        swipeSum_ = 0;
    swipeSum_ += delta.x();
    // Steps of 25, 25 and 15 add up to 65 and make a swipe, while a sum of exactly 60 does not.
    // The sum then restarts, so further movement has to cover the distance again.
    if (std::abs(swipeSum_) > kSwipeDistance) {
        int direction = swipeSum_ > 0 ? 1 : -1;
        swipeSum_ = 0;
        // The card leaves the way the fingers moved, whatever the scroll direction setting.
        if (!event->inverted())
            direction = -direction;
        if (actions_.swipe)
            actions_.swipe(direction);
    }
    if (event->phase() == Qt::ScrollEnd)
        swipeSum_ = 0;
    event->accept();
}

void QuickAccessCardView::contextMenuEvent(QContextMenuEvent* event) {
    // Alt-click belongs to many X11 window managers: the save panel is also here.
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, [this] { run(actions_.copy); });
    // This runs the same action as the button, so Alt or Shift held at this moment asks for the
    // save panel too; the entry below does so without a key.
    menu.addAction(QStringLiteral("Save"), this, [this] { run(actions_.save); });
    menu.addAction(QStringLiteral("Save As\u2026"), this, [this] { run(actions_.saveAs); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Close"), this, [this] { run(actions_.close); });
    menu.exec(event->globalPos());
}

void QuickAccessCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal t = hover_->value();
    QRectF card = cardRect();
    // Grows to 102 % about its centre while hovered.
    const qreal scale = 1 + 0.02 * t;
    // The new corner lies half the scaled size from the centre: a card 200 wide is painted 204
    // wide at t = 1, with 2 more on each side.
    card = QRectF(card.center() - QPointF(card.width(), card.height()) * scale / 2,
                  card.size() * scale);
    const QPainterPath outline = DS::continuousRoundedRect(card, kRadius);
    // From t = 0 to t = 1 the shadow's values go from 0.42 to 0.60 and from 12 to 22, and its
    // downward offset from 7 to 14.
    ControlPainting::glow(p, outline, Qt::black, 0.42 + 0.18 * t, 12 + 10 * t,
                          QPointF(0, 7 + 7 * t));
    p.save();
    // The thumbnail can hang over the card and the veil is a plain rectangle, so both need the
    // clip to get round corners. It is lifted before the rim is stroked.
    p.setClipPath(outline);
    paintThumbnail(p, card);
    // At t = 1 the veil's alpha is round(0.42 * 255) = 107.
    if (t > 0)
        p.fillRect(card, QColor(0, 0, 0, int(std::round(0.42 * 255 * t))));
    p.restore();
    ControlPainting::strokeBorder(p, card, kRadius, ControlPainting::white(0.14 + 0.08 * t));
    // This follows the model and not t, so the glyph and the badge give way to the controls at
    // once while the veil is still fading.
    if (model_->hovering()) {
        if (!controls_.dragHint.isNull()) {
            p.setFont(dragHintFont());
            p.setPen(ControlPainting::white(0.7));
            p.drawText(controls_.dragHint, Qt::AlignRight | Qt::AlignVCenter, kDragHint);
        }
        return;
    }
    if (model_->isMedia())
        paintPlayGlyph(p, card);
    if (model_->badge())
        paintBadge(p, card);
}

void QuickAccessCardView::paintThumbnail(QPainter& p, const QRectF& card) {
    const QImage& image = model_->image().image;
    if (image.isNull())
        return;
    // Fill the card keeping the aspect ratio; the centre stays visible.
    const QSizeF fitted = QSizeF(image.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
    // A 400 × 200 image on a 200 × 150 card is drawn 300 × 150, hanging over by 50 on the left and
    // on the right, which the caller's clip cuts off.
    const QRectF target(card.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
    p.drawImage(target, image);
}

void QuickAccessCardView::paintPlayGlyph(QPainter& p, const QRectF& card) {
    const QRectF circle(card.center() - QPointF(20, 20), QSizeF(40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 89));
    p.drawEllipse(circle);
    // The second translucent layer tints the black one, and the symbol goes on top of both.
    p.setBrush(QColor(40, 42, 52, 110));
    p.drawEllipse(circle);
    Symbols::paint(p, QStringLiteral("play.fill"), circle, 14, Qt::white);
}

void QuickAccessCardView::paintBadge(QPainter& p, const QRectF& card) {
    const QFont font = DS::systemFont(10, QFont::DemiBold);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(*model_->badge());
    // From left to right: an inset of 7, the dot of 6, a gap of 5, the text and an inset of 7. A
    // text 24 wide gives a pill of 49.
    const qreal width = 7 + 6 + 5 + textWidth + 7;
    const QRectF pill(card.right() - 8 - width, card.bottom() - 8 - 20, width, 20);
    p.fillPath(DS::continuousRoundedRect(pill, 6), QColor(0, 0, 0, 179));
    p.setPen(Qt::NoPen);
    p.setBrush(DS::record);
    p.drawEllipse(QRectF(pill.left() + 7, pill.center().y() - 3, 6, 6));
    p.setFont(font);
    p.setPen(Qt::white);
    // The text starts after 7 + 6 + 5 = 18, which has to change together with the width above. The
    // spare 1 leaves room for rounding in the measured width.
    p.drawText(QRectF(pill.left() + 18, pill.top(), textWidth + 1, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, *model_->badge());
}
