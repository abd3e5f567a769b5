/*
 * Wraps a line edit in a hand-painted field with a clear button and an animated focus light. The
 * text lives in the line edit alone: typing, setText() and the clear button all change it there,
 * and its textChanged signal updates the button and is passed on. Focus takes another path: the
 * event filter starts the animation, whose values land in focus_, and paintEvent() turns that into
 * glow and rim.
 */
#include "library/LibrarySearchField.h"

#include "design/DS.h"
#include "design/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace {
constexpr int kGlow = 3; // the focus glow reaches this far beyond the field
}

LibrarySearchField::LibrarySearchField(QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , clear_(new QToolButton(this))
    , focusAnimation_(new QVariantAnimation(this)) {
    // The widget is larger than the visible field, 326 by 40 for a field of 320 by 34, because the
    // glow could not be painted outside the widget's own bounds.
    setFixedSize(320 + 2 * kGlow, 34 + 2 * kGlow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12 + kGlow, kGlow, 12 + kGlow, kGlow);
    layout->setSpacing(8);

    auto* glass = new QLabel(this);
    glass->setPixmap(
        Symbols::pixmap("magnifyingglass", 12, DS::Graphite::g200, devicePixelRatioF()));
    layout->addWidget(glass);

    edit_->setPlaceholderText(QStringLiteral("Search text, titles, tags"));
    edit_->setFont(DS::systemFont(13, QFont::Medium));
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    // Focus events go to the line edit and not to this widget, so they are watched there.
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    clear_->setIcon(Symbols::icon("xmark.circle.fill", DS::Graphite::g400));
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(QStringLiteral("Clear search"));
    clear_->setToolTip(QStringLiteral("Clear search"));
    clear_->setCursor(Qt::ArrowCursor);
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // Hidden by hand at first, as an empty edit has not sent a textChanged that would do it.
    clear_->hide();
    layout->addWidget(clear_);

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    // Clearing goes through textChanged, which hides the button and tells the listeners.
    connect(clear_, &QToolButton::clicked, this, [this] { edit_->clear(); });
    DS::quick().apply(focusAnimation_);
    connect(focusAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        focus_ = v.toReal();
        update();
    });
}

QString LibrarySearchField::text() const {
    return edit_->text();
}

void LibrarySearchField::setText(const QString& text) {
    edit_->setText(text);
}

bool LibrarySearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focusAnimation_->stop();
        // Starts from the current value, so that focus lost halfway through fades back from there
        // instead of jumping to full light first.
        focusAnimation_->setStartValue(focus_);
        // Both ends are doubles, like focus_, because the animation interpolates between values of
        // one type.
        focusAnimation_->setEndValue(event->type() == QEvent::FocusIn ? 1.0 : 0.0);
        focusAnimation_->start();
    }
    // The event is only observed; the line edit still receives it.
    return QWidget::eventFilter(watched, event);
}

void LibrarySearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF field = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    if (focus_ > 0)
        p.fillPath(DS::continuousRoundedRect(QRectF(rect()), 12),
                   QColor(124, 140, 255, qRound(46 * focus_)));
    p.fillPath(DS::continuousRoundedRect(field, 10), QColor(255, 255, 255, 15));
    QColor rim = DS::accentRing;
    // Blends from a faint 15/255 without focus to the accent ring's own alpha with it.
    rim.setAlphaF(static_cast<float>(rim.alphaF() * focus_ + (15.0 / 255) * (1 - focus_)));
    p.setPen(QPen(rim, 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so the one-point rim lies wholly inside the field; the
    // radius shrinks by the same half.
    p.drawPath(DS::continuousRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
}
