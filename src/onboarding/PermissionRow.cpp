/*
 * Paints one permission as a card and swaps the control on its right when the state changes.
 * setState() drives this: it deletes the old control, builds the one for the new kind, fits the
 * trailing holder to it, then refreshes the accessible name and the painting. The button and the
 * "Allowed" label never exist together. A click only calls `action`; the row does not change its
 * own state, so the owner answers with another setState().
 */
#include "onboarding/PermissionRow.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "onboarding/OnboardingText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadius = 14;
constexpr QColor kAllowedGreen{91, 224, 122};

// "Allowed" with a check mark, growing from its centre out of nothing while fading in.
class AllowedLabel : public QWidget {
public:
    explicit AllowedLabel(QWidget* parent)
        : QWidget(parent)
        , grow_(new ControlAnimation(this, DS::spring(), 0)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Allowed"));
    }
    void appear(bool animated) { grow_->setTarget(1, animated); }

    QSize sizeHint() const override {
        // 12 for the check mark and 4 for the gap, the same 16 at which paintEvent() starts the
        // text. Rounded up so the last letter is not cut: a text 47.3 wide gives 63.3, so 64.
        const qreal w = 12 + 4 + QFontMetricsF(labelFont()).horizontalAdvance(text());
        return QSize(int(std::ceil(w)), 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal t = grow_->value();
        if (t <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // Moves the origin to the centre for the scaling and back again, so the label grows evenly
        // to all sides instead of from its top left corner. At 0.5 it is half as large and half
        // opaque.
        p.translate(r.center());
        p.scale(t, t);
        p.translate(-r.center());
        // The scale may follow a value above 1, but opacity has to stay within 0 to 1.
        p.setOpacity(std::clamp(t, 0.0, 1.0));
        Symbols::paint(p, QStringLiteral("checkmark"), QRectF(0, 0, 12, r.height()), 12,
                       kAllowedGreen);
        p.setFont(labelFont());
        p.setPen(kAllowedGreen);
        p.drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static QString text() { return QStringLiteral("Allowed"); }
    static QFont labelFont() { return DS::systemFont(12, QFont::DemiBold); }
    ControlAnimation* grow_;
};

// The icon tile: the symbol in white on a rounded square filled with the row's colour.
class IconTile : public QWidget {
public:
    IconTile(const QString& symbol, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , symbol_(symbol)
        , color_(color) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, color_.lighter(115));
        fill.setColorAt(1, color_);
        p.fillPath(DS::continuousRoundedRect(r, 10), fill);
        Symbols::paint(p, symbol_, r, 16, Qt::white);
    }

private:
    QString symbol_;
    QColor color_;
};

} // namespace

PermissionRow::PermissionRow(const QString& symbol, const QColor& color, const QString& title,
                             QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , color_(color)
    , title_(title)
    , detail_(new QLabel(this))
    , trailing_(new QWidget(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(new IconTile(symbol, color, this), 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout();
    text->setSpacing(3);
    text->addWidget(
        OnboardingText::label(title, DS::systemFont(14, QFont::DemiBold), Qt::white, this));
    detail_->setFont(DS::systemFont(12));
    detail_->setWordWrap(true);
    QPalette grey = detail_->palette();
    grey.setColor(QPalette::WindowText, DS::Graphite::g300);
    detail_->setPalette(grey);
    text->addWidget(detail_);
    // The stretch of 1 gives the text all spare width, which keeps the trailing control at the
    // right edge and lets the detail wrap.
    row->addLayout(text, 1);
    row->addSpacing(8);

    auto* trailing = new QHBoxLayout(trailing_);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(trailing_, 0, Qt::AlignVCenter);
    // Builds the first control. The initial state carries the text "-", so it differs from
    // optional() and setState() does not return early.
    setState(State::optional());
}

QString PermissionRow::detail() const {
    return detail_->text();
}

void PermissionRow::setDetail(const QString& detail) {
    detail_->setText(detail);
    updateAccessibleName();
}

QAbstractButton* PermissionRow::button() const {
    return button_;
}

bool PermissionRow::showsAllowed() const {
    return allowed_ != nullptr;
}

void PermissionRow::setState(const State& state) {
    // An equal state keeps the present control, so repeated reads neither rebuild a button nor
    // make the label grow in again. A `needed` state with another text counts as different and
    // gets a new button.
    if (state == state_)
        return;
    // Has to be read before `state_` is overwritten on the next line.
    const bool wasSet = state_.text != QStringLiteral("-");
    state_ = state;
    // Deleting a widget also takes it out of the trailing layout, so the size computed below
    // counts the new control alone.
    delete button_;
    button_ = nullptr;
    delete allowed_;
    allowed_ = nullptr;
    switch (state.kind) {
    case State::Kind::needed:
        button_ = new PrimaryButtonStyle(state.text, 30, false, false, trailing_);
        break;
    case State::Kind::optional:
        button_ = new SecondaryButtonStyle(QStringLiteral("Allow…"), 28, trailing_);
        break;
    case State::Kind::allowed: {
        auto* label = new AllowedLabel(trailing_);
        allowed_ = label;
        trailing_->layout()->addWidget(label);
        label->show(); // a child added to a shown row stays hidden otherwise
        // Grows in when it replaces a button the user saw; shown at once on a first read.
        label->appear(wasSet && isVisible());
        break;
    }
    case State::Kind::absent:
        break;
    }
    if (button_) {
        trailing_->layout()->addWidget(button_);
        button_->show(); // a child added to a shown row stays hidden otherwise
        // `action` is looked up at the click, so it may be set or replaced after the button was
        // made; while it is empty a click does nothing.
        connect(button_, &QAbstractButton::clicked, this, [this] {
            if (action)
                action();
        });
    }
    // Comes after show(), because a layout counts hidden widgets as empty. For `absent` the layout
    // holds nothing and the holder shrinks to zero, leaving its room to the text.
    trailing_->setFixedSize(trailing_->layout()->sizeHint());
    updateAccessibleName();
    update();
}

void PermissionRow::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
    // The parent draws the ring outside this row's own area, so repainting the row alone would
    // leave the old ring, or none, around it.
    if (parentWidget())
        parentWidget()->update();
}

// Joins title, detail and control, as in "Camera, Shows your face, Allow…"; `absent` stops after
// the detail. Both setDetail() and setState() call it, since each changes a part of the name.
void PermissionRow::updateAccessibleName() {
    QString control;
    switch (state_.kind) {
    case State::Kind::allowed:
        control = QStringLiteral("Allowed");
        break;
    case State::Kind::needed:
        control = state_.text;
        break;
    case State::Kind::optional:
        control = QStringLiteral("Allow…");
        break;
    case State::Kind::absent:
        setAccessibleName(title_ + ", " + detail_->text());
        return;
    }
    setAccessibleName(title_ + ", " + detail_->text() + ", " + control);
}

void PermissionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const bool allowed = state_.kind == State::Kind::allowed;
    p.fillPath(DS::continuousRoundedRect(r, kRadius),
               allowed ? QColor(50, 215, 75, 18) : ControlPainting::white(0.04));
    // `allowed` wins over the highlight: a highlighted row that becomes allowed goes from the blue
    // border to the green one, and without either the border is a faint white.
    const QColor border = allowed       ? QColor(50, 215, 75, 77)
                          : showsRing() ? QColor(124, 140, 255, 140)
                                        : ControlPainting::white(0.07);
    ControlPainting::strokeBorder(p, r, kRadius, border);
}
