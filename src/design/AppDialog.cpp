/*
 * Builds a modal question whose size is fixed to its contents. The constructor fills one column
 * with title, message and buttons, then fit() measures it; setBody() inserts a widget and measures
 * again. Button clicks and the Return key both end in QDialog's accept() or reject(), so the
 * answer is the dialog's ordinary result.
 */
#include "design/AppDialog.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Room the window manager's title bar takes beside its title (buttons, padding).
constexpr int kTitleBarExtra = 140;
} // namespace

AppDialog::AppDialog(const QString& title, const QString& message, const QString& accept,
                     bool destructive, QWidget* parent)
    : QDialog(parent)
    , title_(TextLabel::make(title, DS::systemFont(15, QFont::Bold), Qt::white, this))
    , message_(TextLabel::make(message, DS::systemFont(12), DS::Graphite::g200, this))
    , column_(new QVBoxLayout(this))
    , accept_(new PrimaryButtonStyle(accept, 30, destructive, false, this))
    , cancel_(new SecondaryButtonStyle(QStringLiteral("Cancel"), 30, this))
    , returnAccepts_(!destructive) {
    setWindowTitle(title);
    setModal(true);
    title_->setWordWrap(true);
    message_->setWordWrap(true);
    // A hidden label takes no room in the column, so an empty message leaves no gap.
    message_->setVisible(!message.isEmpty());
    column_->setContentsMargins(kMargin, kMargin - 2, kMargin, kMargin - 4);
    column_->setSpacing(8);
    column_->addWidget(title_);
    column_->addWidget(message_);
    column_->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    column_->addLayout(buttons);
    connect(accept_, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    fit();
}

// The dialog becomes the body's parent and so deletes it. A second body would go directly under
// the message, above the first.
void AppDialog::setBody(QWidget* body) {
    body->setParent(this);
    column_->insertWidget(column_->indexOf(message_) + 1, body);
    fit();
}

void AppDialog::fit() {
    // As wide as the longest of the title (here and in the title bar) and the buttons, within
    // bounds; the message wraps to that width and the height follows the texts.
    const int titleWidth = QFontMetrics(title_->font()).horizontalAdvance(title_->text());
    const int barWidth = QFontMetrics(font()).horizontalAdvance(windowTitle()) + kTitleBarExtra;
    const int buttonsWidth = cancel_->sizeHint().width() + accept_->sizeHint().width() + 10;
    // For example, a 300 pixel title needs 344, a title bar text of 250 needs 390 and buttons of
    // 190 with their gap need 234, so the width is 390. A title that needs more than 520 wraps
    // instead.
    const int width =
        std::clamp(std::max({titleWidth + 2 * kMargin, barWidth, buttonsWidth + 2 * kMargin}),
                   kMinWidth, kMaxWidth);
    setFixedWidth(width);
    // The layout must take in added widgets before it is asked for its height at this width.
    column_->activate();
    setFixedHeight(column_->totalHeightForWidth(width));
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    // Taken before QDialog applies its own handling of Return. Going through click() leaves a
    // disabled button inert. Other keys pass on, and QDialog rejects on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        (returnAccepts_ ? static_cast<QAbstractButton*>(accept_) : cancel_)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    p.fillRect(QRect(0, 0, width(), 1), ControlPainting::white(0.06));
}
