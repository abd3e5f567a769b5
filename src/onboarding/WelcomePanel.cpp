/*
 * Paints the welcome guide's side panel and moves its text along as the steps change. Two values
 * drive what is seen: appeared_, set from outside, plays the entrance of icon and text, while
 * crossFade_, run by the panel's own animation, blends the old subtitle into the new one.
 * applyOpacities multiplies the two, and placeText puts the text block on the bottom edge. The two
 * subtitle labels take turns, with shownSubtitle_ as the index of the current one and 1 minus it
 * as the other.
 */
#include "onboarding/WelcomePanel.h"

#include "design/DS.h"
#include "design/Shadow.h"
#include "design/controls/AppIconView.h"
#include "onboarding/StepIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal kIconSize = 104;
constexpr QPointF kIconAt{26, 150};
constexpr qreal kTextPadding = 30;
constexpr qreal kTextRise = 16;

// How opaque `widget` is drawn; it gets an opacity effect the first time.
void setOpacity(QWidget* widget, qreal opacity) {
    // The cast also gives null for another kind of effect, which setGraphicsEffect would then
    // delete and replace.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

// The labels read their text as rich text, so characters such as & and < are escaped to show as
// themselves.
QString subtitleHtml(const QString& text) {
    // 13-point text with 3 points between the lines.
    return QStringLiteral("<div style=\"line-height:123%\">%1</div>").arg(text.toHtmlEscaped());
}

} // namespace

WelcomePanel::WelcomePanel(int steps, QWidget* parent)
    : QWidget(parent)
    , text_(new QWidget(this))
    , title_(new QLabel(QStringLiteral("Welcome to Vistrel"), text_))
    , subtitles_{new QLabel(text_), new QLabel(text_)}
    , indicator_(new StepIndicator(steps, text_))
    , fade_(new QVariantAnimation(this)) {
    setFixedWidth(panelWidth);
    // Promises Qt that paintEvent covers every pixel, so nothing is erased beforehand. The
    // background fill over the whole rectangle keeps that promise and must stay.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QFont titleFont = DS::systemFont(26, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    title_->setFont(titleFont);
    title_->setWordWrap(true);
    QPalette white = title_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(white);

    QPalette grey = white;
    grey.setColor(QPalette::WindowText, DS::Graphite::g200);
    auto* subtitleCell = new QWidget(text_);
    auto* cell = new QGridLayout(subtitleCell);
    cell->setContentsMargins(0, 0, 0, 0);
    // Both labels sit in the same grid cell, one on top of the other, so a cross-fade happens in
    // place. A hidden label takes no room in the cell.
    for (QLabel* label : subtitles_) {
        label->setParent(subtitleCell);
        label->setFont(DS::systemFont(13));
        label->setPalette(grey);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        cell->addWidget(label, 0, 0);
    }
    subtitles_[0]->setText(subtitleHtml(subtitle(0)));
    // Keeps the plain text, as the label's own text is HTML; subtitleShown() reads it back from
    // here.
    subtitles_[0]->setAccessibleName(subtitle(0));
    subtitles_[1]->hide();

    auto* layout = new QVBoxLayout(text_);
    layout->setContentsMargins(int(kTextPadding), int(kTextPadding), int(kTextPadding),
                               int(kTextPadding));
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(subtitleCell);
    layout->addSpacing(10); // above the indicator, besides the spacing
    layout->addWidget(indicator_);

    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        crossFade_ = value.toReal();
        applyOpacities();
    });
    // Runs only when the fade reaches its end, not after stop(). It sets the value to exactly 1
    // whatever the spring's last step was.
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        subtitles_[1 - shownSubtitle_]->hide();
        crossFade_ = 1;
        applyOpacities();
    });
    // Starts invisible and 16 points low; the text shows only once the owner raises the value.
    setAppeared(0);
}

QString WelcomePanel::subtitle(int step) {
    switch (step) {
    case 0:
        return QStringLiteral("A few quick permissions and you're ready. Everything you "
                              "capture stays on this computer.");
    case 1:
        return QStringLiteral("Every capture is one shortcut away, from anywhere. You can "
                              "change them in Settings.");
    default:
        return QStringLiteral("Pick what happens after each capture. Everything here can be "
                              "changed later in Settings.");
    }
}

QString WelcomePanel::subtitleShown() const {
    return subtitles_[shownSubtitle_]->accessibleName();
}

// The indicator moves at each call, but the text changes only if it differs, so repeating a step
// does not restart the fade.
void WelcomePanel::setStep(int step) {
    indicator_->setStep(step);
    const QString text = subtitle(step);
    if (text == subtitleShown())
        return;
    // Stopping does not emit finished, so the label that was on its way out is hidden by hand. The
    // swap then reuses it for the new text, and the one shown until now becomes the one that
    // leaves.
    fade_->stop();
    subtitles_[1 - shownSubtitle_]->hide();
    shownSubtitle_ = 1 - shownSubtitle_;
    QLabel* shown = subtitles_[shownSubtitle_];
    shown->setText(subtitleHtml(text));
    shown->setAccessibleName(text);
    shown->show();
    // Nobody would see a fade, so its end state is set at once.
    if (!isVisible()) {
        subtitles_[1 - shownSubtitle_]->hide();
        crossFade_ = 1;
        applyOpacities();
        placeText();
        return;
    }
    // Set before the fade starts, so that the new text does not flash at full strength. The block
    // is also placed anew, as two subtitles may wrap to different heights.
    crossFade_ = 0;
    applyOpacities();
    placeText();
    DS::spring().apply(fade_);
    fade_->start();
}

// The value is stored unclamped so that a spring can overshoot. At 1.05 the icon is at 102 % size
// and turned 0.4 degrees past upright, while opacities stop at 1.
void WelcomePanel::setAppeared(qreal appeared) {
    appeared_ = appeared;
    applyOpacities();
    placeText();
    update();
}

void WelcomePanel::applyOpacities() {
    const qreal entrance = std::clamp(appeared_, 0.0, 1.0);
    setOpacity(title_, entrance);
    setOpacity(indicator_, entrance);
    // With the entrance complete and the fade at 0.3, the new subtitle is drawn at 0.3 and the old
    // one at 0.7.
    setOpacity(subtitles_[shownSubtitle_], entrance * crossFade_);
    setOpacity(subtitles_[1 - shownSubtitle_], entrance * (1 - crossFade_));
}

// The text block sits on the bottom edge, 16 points lower until the entrance has played.
void WelcomePanel::placeText() {
    // Wrapped labels make the height depend on the width, so the layout is asked for its height at
    // the panel's present width.
    const int h = text_->layout()->hasHeightForWidth()
                      ? text_->layout()->totalHeightForWidth(width())
                      : text_->sizeHint().height();
    const qreal drop = kTextRise * (1 - appeared_);
    text_->setGeometry(0, height() - h + int(std::round(drop)), width(), h);
}

void WelcomePanel::resizeEvent(QResizeEvent*) {
    glow_ = {};
    placeText();
}

void WelcomePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();

    QRadialGradient background(QPointF(r.width() * 0.3, r.height() * 0.2), 460);
    background.setColorAt(0, QColor(58, 50, 112));
    background.setColorAt(0.5, QColor(28, 33, 64));
    // Beyond the radius of 460 the gradient goes on in this last colour, so the rest of the panel
    // is filled too.
    background.setColorAt(1, QColor(17, 18, 25));
    p.fillRect(r, background);

    // The glow: a 320-point circle 120 points right of the leading edge whose bottom is 330
    // points above the panel's bottom, fading from its centre, blurred once and kept.
    const QRectF circle(120, r.height() - 330 - 320, 320, 320);
    if (glow_.isNull()) {
        QImage layer(circle.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        QRadialGradient fade(QPointF(160, 160), 160);
        fade.setColorAt(0, QColor(46, 208, 255, 56));
        fade.setColorAt(1, QColor(46, 208, 255, 0));
        lp.setPen(Qt::NoPen);
        lp.setBrush(fade);
        lp.drawEllipse(QRectF(0, 0, 320, 320));
        // The painter must let go of the image before the image is read for blurring.
        lp.end();
        glow_ = Shadow::blurred(layer, 10, QColor(46, 208, 255));
    }
    // Has to use the same radius as the blur above: the offset takes back the padding, which keeps
    // the circle in its place.
    const int pad = Shadow::padding(10);
    p.drawImage(circle.topLeft() - QPointF(pad, pad), glow_);

    // The icon pops in: from 60 % size, clear and turned back 8 degrees, about its centre.
    if (icon_.isNull()) {
        // Never shown, only rendered into an image once: 208 × 208 pixels for 104 points, at two
        // pixels per point. Drawing just the children leaves out the window background, so the
        // corners stay transparent.
        AppIconView view(kIconSize);
        icon_ =
            QImage(QSize(int(kIconSize), int(kIconSize)) * 2, QImage::Format_ARGB32_Premultiplied);
        icon_.setDevicePixelRatio(2);
        icon_.fill(Qt::transparent);
        view.render(&icon_, QPoint(), QRegion(), QWidget::DrawChildren);
        // At a ratio of 1 the blur works in plain pixels, so its radius of 36 comes to 18 points
        // on the panel. Changing the copy leaves icon_ at a ratio of 2.
        QImage alpha = icon_;
        alpha.setDevicePixelRatio(1);
        iconShadow_ = Shadow::blurred(alpha, 36, Qt::black);
    }
    const qreal shown = std::clamp(appeared_, 0.0, 1.0);
    const QRectF iconRect(kIconAt, QSizeF(kIconSize, kIconSize));
    p.save();
    // Moves the origin to the icon's centre, (78, 202), so that turning and scaling happen about
    // it, and then back. At appeared_ = 0.5 the icon is turned back 4 degrees at 80 % size.
    p.translate(iconRect.center());
    p.rotate(-8 * (1 - appeared_));
    const qreal scale = 0.6 + 0.4 * appeared_;
    p.scale(scale, scale);
    p.translate(-iconRect.center());
    p.setOpacity(shown * 0.5);
    // The shadow image has two pixels per point, so its padding and its size are both halved. It
    // lies 14 points below the icon and is drawn first, to stay behind it.
    const qreal shadowPad = Shadow::padding(36) / 2.0;
    p.drawImage(QRectF(iconRect.topLeft() + QPointF(-shadowPad, 14 - shadowPad),
                       QSizeF(iconShadow_.size()) / 2),
                iconShadow_);
    p.setOpacity(shown);
    p.drawImage(iconRect, icon_);
    p.restore();
}
