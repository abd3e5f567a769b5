/*
 * Lays out the capture bar's row of buttons, size fields and aspect menu, and turns clicks into
 * calls of the closures it was given. The model is the shared state: typed sizes and the chosen
 * aspect are written to it, and its change signals bring the fields, the aspect button and the
 * menu's checkmark up to date. Return in a size field goes through submitSize(), which reads the
 * numbers back from the model. The small widget classes and drawing functions at the top serve
 * only this row.
 */
#include "capture/selection/AllInOneBarView.h"

#include "capture/selection/AllInOneModel.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/DividerBar.h"
#include "design/controls/ToolButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

// A button drawn by a function, the whole frame clickable.
class DrawnButton : public QAbstractButton {
public:
    DrawnButton(const QString& help, QSize size, std::function<void(QPainter&, QRectF)> draw,
                QWidget* parent)
        : QAbstractButton(parent)
        , draw_(std::move(draw)) {
        setToolTip(help);
        setAccessibleName(help);
        setFixedSize(size);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        draw_(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, QRectF)> draw_;
};

// A ring with a red dot: record a video.
void drawRecord(QPainter& p, QRectF r) {
    // A box of 16 × 16 around the centre, whatever the size of the button.
    const QRectF ring(r.center() - QPointF(8, 8), QSizeF(16, 16));
    p.setPen(QPen(DS::Graphite::g200, 1.6));
    p.setBrush(Qt::NoBrush);
    // The inset is half of the 1.6 pen, so the ring's outer edge measures exactly 16.
    p.drawEllipse(ring.adjusted(0.8, 0.8, -0.8, -0.8)); // stroked inside the edge
    p.setPen(Qt::NoPen);
    p.setBrush(DS::record);
    p.drawEllipse(QRectF(r.center() - QPointF(3.5, 3.5), QSizeF(7, 7)));
}

// "GIF" in a small outlined tag: record a GIF.
void drawGif(QPainter& p, QRectF r) {
    QFont font = DS::systemFont(9.5, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    const QFontMetricsF metrics(font);
    // Cap height is enough, as the three capitals have nothing below the baseline; the full line
    // height would make the tag too tall and the letters sit off centre.
    const QSizeF text(metrics.horizontalAdvance(QStringLiteral("GIF")), metrics.capHeight());
    // Padding of 4 at the sides and 2 above and below: half of it is added to the offset, all of
    // it to the size.
    const QRectF tag(r.center() - QPointF(text.width() / 2 + 4, text.height() / 2 + 2),
                     QSizeF(text.width() + 8, text.height() + 4));
    p.setPen(QPen(DS::Graphite::g200, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DS::continuousRoundedRect(tag.adjusted(0.75, 0.75, -0.75, -0.75), 4));
    p.setFont(font);
    // A point given to drawText is the left end of the baseline, so the letters stand 2 above the
    // tag's bottom, matching the padding.
    p.drawText(QPointF(tag.left() + 4, tag.bottom() - 2), QStringLiteral("GIF"));
}

// A size field: Return submits both fields and goes no further.
class SizeField : public QLineEdit {
public:
    SizeField(const QString& label, std::function<void()> submit, QWidget* parent)
        : QLineEdit(parent)
        , submit_(std::move(submit)) {
        setAccessibleName(label);
        setFrame(false);
        setAlignment(Qt::AlignCenter);
        setFont(DS::systemFont(12, QFont::DemiBold));
        setFixedSize(48, 26);
        // The style sheet takes away the field's own background, so that the one painted in
        // paintEvent() shows through.
        setStyleSheet(QStringLiteral("background: transparent; color: white;"));
        setTextMargins(2, 0, 2, 0);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            submit_();
            // Accepted and not passed to QLineEdit, which would let Return travel on to the
            // parents. The bar's panel takes a screenshot on Return, so entering a size would also
            // trigger a capture.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block because it must be finished before QLineEdit
            // opens another on the same widget. The order also puts the background beneath the
            // text and cursor.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect());
            p.fillPath(DS::continuousRoundedRect(r, 7), QColor(0, 0, 0, 77));
            p.setPen(QPen(QColor(255, 255, 255, 20), 1));
            // Moved in by half a pixel, so the 1 pixel line falls on whole pixels and isn't
            // clipped at the edge.
            p.drawPath(DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 7));
        }
        QLineEdit::paintEvent(event);
    }

private:
    std::function<void()> submit_;
};

// The aspect lock: a lock symbol and the current choice's name; a click opens the menu.
class AspectButton : public QAbstractButton {
public:
    AspectButton(AllInOneModel* model, const AllInOneBarView::Aspects& aspects, QWidget* parent)
        : QAbstractButton(parent)
        , model_(model)
        , aspects_(aspects) {
        setToolTip(QStringLiteral("Aspect ratio lock"));
        setAccessibleName(QStringLiteral("Aspect ratio lock"));
        setCursor(Qt::ArrowCursor);
        // The width depends on the name shown, so a new choice changes the size as well as the
        // picture: "16:9" needs more room than "1:1".
        QObject::connect(model, &AllInOneModel::aspectChanged, this, [this] {
            setFixedSize(sizeHint());
            update();
        });
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override {
        const qreal text =
            QFontMetricsF(DS::systemFont(12, QFont::Medium))
                .horizontalAdvance(AllInOneBarView::aspectName(aspects_, model_->aspect()));
        // Left margin 6, symbol 14, gap 4, the text, right margin 6. Rounded up so the name isn't
        // cut: a text of 25.3 gives 55.3, hence 56. paintEvent() uses the same numbers, with the
        // text starting at 6 + 14 + 4 = 24.
        return QSize(int(std::ceil(6 + 14 + 4 + text + 6)), 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Any ratio counts as locked; only an empty aspect shows the open lock.
        const bool locked = model_->aspect().has_value();
        Symbols::paint(p, locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"),
                       QRectF(6, 0, 14, height()), 12, DS::Graphite::g200);
        p.setFont(DS::systemFont(12, QFont::Medium));
        p.setPen(DS::Graphite::g200);
        p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   AllInOneBarView::aspectName(aspects_, model_->aspect()));
    }

private:
    AllInOneModel* model_;
    AllInOneBarView::Aspects aspects_;
};

void addDivider(QHBoxLayout* row, QWidget* parent) {
    row->addSpacing(4);
    row->addWidget(new DividerBar(22, parent));
    row->addSpacing(4);
}

} // namespace

// Built once and shared. The order here is the order in the menu, and the values are compared
// exactly elsewhere, so a ratio has to be passed on as the same double.
const AllInOneBarView::Aspects& AllInOneBarView::standardAspects() {
    static const Aspects aspects{
        {QStringLiteral("Free"), std::nullopt}, {QStringLiteral("1:1"), 1.0},
        {QStringLiteral("4:3"), 4.0 / 3.0},     {QStringLiteral("3:2"), 1.5},
        {QStringLiteral("16:9"), 16.0 / 9.0},   {QStringLiteral("9:16"), 0.5625}};
    return aspects;
}

// Two empty optionals compare equal, so no aspect finds the "Free" entry. 1.5 gives "3:2", while
// 1.33 is not exactly 4.0 / 3.0 and falls through to the default.
QString AllInOneBarView::aspectName(const Aspects& aspects, std::optional<double> aspect) {
    for (const auto& [name, value] : aspects)
        if (value == aspect)
            return name;
    return QStringLiteral("Free");
}

AllInOneBarView::AllInOneBarView(AllInOneModel* model, Actions actions, Aspects aspects,
                                 QWidget* parent)
    : GlassPanel(16, true, parent)
    , model_(model)
    , actions_(std::move(actions))
    , aspects_(std::move(aspects)) {
    auto* row = new QHBoxLayout(this);
    // The glass margins are read before they are cleared, then handed to the row with 9 more on
    // each side. Left on the widget as well, they would be counted twice.
    const QMargins glass = contentsMargins();
    setContentsMargins(0, 0, 0, 0);
    row->setContentsMargins(glass.left() + 9, glass.top(), glass.right() + 9, glass.bottom());
    row->setSpacing(4);
    row->setAlignment(Qt::AlignVCenter);

    // Wires a capture button and registers it for actionButton(). The closure is tested at each
    // click, since calling an empty std::function throws; a bar with empty actions thus simply
    // does nothing.
    const auto action = [this](QAbstractButton* button, AllInOneAction a) {
        actionButtons_.append({a, button});
        connect(button, &QAbstractButton::clicked, this, [this, a] {
            if (actions_.perform)
                actions_.perform(a);
        });
        return button;
    };
    // The same for closures without an argument. The pointer to member names which closure to
    // call, so one helper serves window, fullscreen and cancel.
    const auto call = [this](QAbstractButton* button, std::function<void()> Actions::*member) {
        connect(button, &QAbstractButton::clicked, this, [this, member] {
            if (actions_.*member)
                (actions_.*member)();
        });
        return button;
    };

    row->addWidget(
        action(new ToolButton(QStringLiteral("camera.fill"), QStringLiteral("Screenshot (Return)"),
                              true, false, 38, this),
               AllInOneAction::screenshot));
    row->addWidget(
        action(new ToolButton(QStringLiteral("arrow.up.and.down.text.horizontal"),
                              QStringLiteral("Scrolling capture"), false, false, 38, this),
               AllInOneAction::scrolling));
    row->addWidget(
        action(new DrawnButton(QStringLiteral("Record video"), QSize(38, 34), drawRecord, this),
               AllInOneAction::record));
    row->addWidget(
        action(new DrawnButton(QStringLiteral("Record GIF"), QSize(38, 34), drawGif, this),
               AllInOneAction::gif));
    row->addWidget(action(new ToolButton(QStringLiteral("text.viewfinder"),
                                         QStringLiteral("Copy text (OCR)"), false, false, 38, this),
                          AllInOneAction::text));
    addDivider(row, this);
    row->addWidget(
        call(new ToolButton(QStringLiteral("macwindow"), QStringLiteral("Pick a window (Space)"),
                            false, false, 34, this),
             &Actions::window));
    row->addWidget(
        call(new ToolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                            QStringLiteral("Capture full screen"), false, false, 34, this),
             &Actions::fullscreen));
    addDivider(row, this);

    auto* size = new QHBoxLayout;
    size->setSpacing(5);
    // Either field submits both sizes, so Return in the height field also applies a width typed
    // before.
    widthField_ = new SizeField(
        QStringLiteral("Width"), [this] { submitSize(); }, this);
    heightField_ = new SizeField(
        QStringLiteral("Height"), [this] { submitSize(); }, this);
    auto* times = new QLabel(QStringLiteral("\u00d7"), this);
    times->setFont(DS::systemFont(12, QFont::Medium));
    times->setStyleSheet(QStringLiteral("color: %1;").arg(DS::Graphite::g400.name()));
    size->addWidget(widthField_);
    size->addWidget(times);
    size->addWidget(heightField_);
    row->addLayout(size);
    // The model signals only changes, so the texts it already holds are copied by hand.
    widthField_->setText(model_->widthText());
    heightField_->setText(model_->heightText());
    // textEdited reports the user's typing but not setText(), so values shown by the model aren't
    // sent back to it.
    connect(widthField_, &QLineEdit::textEdited, model_, &AllInOneModel::setWidthText);
    connect(heightField_, &QLineEdit::textEdited, model_, &AllInOneModel::setHeightText);
    // Typing "12" reaches the model, whose signal comes back here while the field already says
    // "12". Without the comparison setText() would run on every key and throw the cursor to the
    // end.
    connect(model_, &AllInOneModel::widthTextChanged, widthField_, [this](const QString& text) {
        if (widthField_->text() != text)
            widthField_->setText(text);
    });
    connect(model_, &AllInOneModel::heightTextChanged, heightField_, [this](const QString& text) {
        if (heightField_->text() != text)
            heightField_->setText(text);
    });

    auto* aspectButton = new AspectButton(model_, aspects_, this);
    aspectMenu_ = new QMenu(this);
    // Needs the menu created just above, and marks the model's current aspect as it ends.
    buildAspectMenu();
    connect(model_, &AllInOneModel::aspectChanged, this, [this] { markAspect(); });
    connect(aspectButton, &QAbstractButton::clicked, this, [this, aspectButton] {
        // Opens with its top left corner at the button's lower left. popup() returns at once; the
        // choice arrives later through the item's triggered signal.
        aspectMenu_->popup(aspectButton->mapToGlobal(QPoint(0, aspectButton->height())));
    });
    row->addWidget(aspectButton);
    addDivider(row, this);
    row->addWidget(call(new ToolButton(QStringLiteral("xmark"), QStringLiteral("Cancel (Esc)"),
                                       false, false, 30, this),
                        &Actions::cancel));
    // The row itself is 54 high, with the glass margins on top of that.
    setFixedHeight(54 + glass.top() + glass.bottom());
    setPalette(QPalette(Qt::white, DS::Graphite::g850));
}

// Null for an action that has no button in the row.
QAbstractButton* AllInOneBarView::actionButton(AllInOneAction action) const {
    for (const auto& [a, button] : actionButtons_)
        if (a == action)
            return button;
    return nullptr;
}

// Adds the items in the order of aspects_, which markAspect() relies on when it pairs them by
// position.
void AllInOneBarView::buildAspectMenu() {
    for (const auto& [name, value] : aspects_) {
        QAction* item = aspectMenu_->addAction(name);
        const std::optional<double> chosen = value;
        connect(item, &QAction::triggered, this, [this, chosen] { chooseAspect(chosen); });
    }
    markAspect();
}

// The current choice carries a checkmark.
void AllInOneBarView::markAspect() {
    const QList<QAction*> items = aspectMenu_->actions();
    // Bounded by both lists, so an item added to the menu after the aspects is left alone.
    for (qsizetype i = 0; i < items.size() && i < aspects_.size(); ++i)
        items[i]->setIcon(aspects_[i].second == model_->aspect()
                              ? Symbols::icon(QStringLiteral("checkmark"), Qt::white)
                              : QIcon());
}

// The model goes first, so the button and checkmark follow even without a closure. It ignores an
// unchanged value, but the closure runs all the same: picking "1:1" again fits the current area to
// it once more.
void AllInOneBarView::chooseAspect(std::optional<double> aspect) {
    model_->setAspect(aspect);
    if (actions_.setAspect)
        actions_.setAspect(aspect);
}

// Nothing happens unless both texts are numbers: "1280" with an empty height leaves the area as it
// is.
void AllInOneBarView::submitSize() {
    if (const auto size = model_->requestedSize(); size && actions_.applySize)
        actions_.applySize(size->width(), size->height());
}
