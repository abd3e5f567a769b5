/*
 * Builds the scrolling capture's controls once, in the constructor, and from then on keeps them in
 * step with the model. Clicks go into the model through its callbacks and setHorizontal(); state
 * comes back when its changed signal runs refresh(), which rereads phase, texts and warning. Both
 * button pairs, Auto with Start and play/pause with Done, sit in the layout from the beginning,
 * and refresh() shows one pair at a time. The preview widget holds no picture of its own: it asks
 * the model for one at each paint.
 */
#include "scrolling/ScrollCapturePanelView.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/SymbolLabel.h"
#include "design/controls/TextLabel.h"
#include "design/controls/ToolButton.h"
#include "scrolling/ScrollCaptureModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The stitched picture so far, scaled to fit; the direction's symbol until there is one.
class ScrollCapturePanelView::Preview : public QWidget {
public:
    explicit Preview(ScrollCaptureModel* model)
        : model_(model) {
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath well;
        well.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(well, QColor(255, 255, 255, 15));
        // The model can be gone while the panel still paints; the empty well is then all there is
        // to show.
        if (!model_)
            return;
        const QImage preview = model_->preview();
        if (preview.isNull()) {
            Symbols::paint(p,
                           model_->horizontal() ? QStringLiteral("arrow.right.doc.on.clipboard")
                                                : QStringLiteral("arrow.down.doc"),
                           QRectF(rect()), 34, DS::Graphite::g400);
            return;
        }
        // Fits the picture into the well less 6 on each side, keeping its proportions. In a 192 ×
        // 300 widget the box is 180 × 288, so a 1000 × 4000 picture is drawn 72 × 288 and centred.
        // A picture smaller than the box is enlarged the same way.
        const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
        QSizeF size = preview.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(box.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, preview);
    }

private:
    // Turns null by itself when the model is destroyed, which is what the check in paintEvent()
    // relies on.
    QPointer<ScrollCaptureModel> model_;
};

namespace {

QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color) {
    return TextLabel::make(text, DS::systemFont(size, weight), color);
}

// A symbol and a text side by side, as one part that shows and hides together.
QWidget* labelled(QWidget* icon, QLabel* text, int spacing) {
    // Created without a parent: the layout that later takes the part also becomes the way it gets
    // its owner, just as icon and text become children of the part here.
    auto* part = new QWidget;
    auto* row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text, 1, Qt::AlignVCenter);
    return part;
}

// Buttons of the panel never take the keyboard: Space on a focused Cancel would end the
// capture the user is paging through.
template <typename Button> Button* unfocused(Button* button) {
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The side panel's buttons give up most of their padding so that Cancel, Auto and Start fit
// in one row of its width; their text stays whole.
void narrow(QWidget* button) {
    // The hint is read once, so anything that changes the width, such as the symbol on Auto, must
    // be set before this call. A button that asks for 80 ends up fixed at 66.
    button->setFixedWidth(button->sizeHint().width() - 14);
}

} // namespace

ScrollCapturePanelView::ScrollCapturePanelView(ScrollCaptureModel* model, bool slim,
                                               QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , slim_(slim) {
    setObjectName(QStringLiteral("scrollCapturePanel"));
    auto* header = labelled(
        new SymbolLabel(QStringLiteral("arrow.up.and.down.text.horizontal"), 13, Qt::white),
        label(QStringLiteral("Scrolling Capture"), 13, QFont::DemiBold, Qt::white), 5);
    length_ = label(QString(), 11, QFont::Medium, DS::Graphite::g300);
    // Replaces the font label() has just set: with digits of equal width the text does not shift
    // sideways as the length counts up.
    length_->setFont(DS::monospacedFont(11, QFont::Medium));
    direction_ = new PillSegmented(
        {{false, QStringLiteral("Vertical")}, {true, QStringLiteral("Horizontal")}}, false, 28);
    direction_->setSymbols(
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("arrow.left.arrow.right")});
    direction_->setFocusPolicy(Qt::NoFocus);
    // The choice goes to the model alone; refresh() later sets the picker from the model's
    // horizontal(), so the model has the last word.
    connect(direction_, &PillSegmented::selectionChanged, this, [this](const QVariant& v) {
        if (model_)
            model_->setHorizontal(v.toBool());
    });
    status_ = label(QString(), 11, QFont::Normal, DS::Graphite::g300);
    status_->setWordWrap(true);
    warning_ = label(QString(), 11, QFont::Medium, DS::warning);
    warning_->setWordWrap(true);
    // The row, not the label, is what refresh() shows and hides, so the triangle never stays
    // behind without its text.
    warningRow_ =
        labelled(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 11, DS::warning),
                 warning_, 4);

    cancel_ = unfocused(new SecondaryButtonStyle(QStringLiteral("Cancel"), 28));
    autoStart_ = unfocused(new SecondaryButtonStyle(QStringLiteral("Auto"), 28));
    autoStart_->setSymbol(QStringLiteral("play.fill"));
    autoStart_->setToolTip(QStringLiteral("Scroll automatically (needs Accessibility access)"));
    auto_ = unfocused(new ToolButton(QStringLiteral("play.fill"), QString(), false, false, 28));
    start_ = unfocused(new PrimaryButtonStyle(QStringLiteral("Start"), 28));
    done_ = unfocused(new PrimaryButtonStyle(QStringLiteral("Done"), 28));
    // Takes a pointer to the member, not the callback itself: the callback is looked up in the
    // model at the click, so one assigned or replaced after the panel was built is still the one
    // that runs.
    const auto calls = [this](QAbstractButton* button,
                              std::function<void()> ScrollCaptureModel::*action) {
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            if (model_)
                ScrollCaptureModel::call((*model_).*action);
        });
    };
    calls(cancel_, &ScrollCaptureModel::onCancel);
    // Auto and play/pause share one callback; telling a first start from a pause or a resume is
    // left to the model.
    calls(autoStart_, &ScrollCaptureModel::onAuto);
    calls(auto_, &ScrollCaptureModel::onAuto);
    calls(start_, &ScrollCaptureModel::onStart);
    calls(done_, &ScrollCaptureModel::onDone);

    if (slim_) {
        // One row along the screen: what the side panel stacks, the preview aside.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 6, 14, 6);
        row->setSpacing(12);
        row->addWidget(header);
        row->addWidget(direction_);
        row->addWidget(length_);
        // The status has the row's only stretch, so it takes the spare width and shrinks first,
        // but not below 160.
        status_->setMinimumWidth(160);
        // A warning keeps its one line; the status gives up the room.
        warning_->setWordWrap(false);
        // Fixed holds the row at the width its unwrapped text asks for.
        warningRow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(status_, 1);
        row->addWidget(warningRow_);
        row->addWidget(cancel_);
        row->addWidget(autoStart_);
        row->addWidget(auto_);
        row->addWidget(start_);
        row->addWidget(done_);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        auto* top = new QHBoxLayout;
        top->addWidget(header);
        top->addStretch(1);
        top->addWidget(length_);
        column->addLayout(top);
        column->addWidget(direction_);
        // Made in this branch only: preview_ stays null in the slim bar, and refresh() has to
        // check it.
        preview_ = new Preview(model);
        column->addWidget(preview_, 1);
        column->addWidget(status_);
        column->addWidget(warningRow_);
        // The casts give the braced list a single element type, which the loop needs. auto_ is
        // left out and keeps its own width.
        for (QWidget* button : {static_cast<QWidget*>(cancel_), static_cast<QWidget*>(autoStart_),
                                static_cast<QWidget*>(start_), static_cast<QWidget*>(done_)})
            narrow(button);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(cancel_);
        // Holds Cancel at the left edge and the rest at the right. Hidden buttons take no room, so
        // whichever pair refresh() shows closes up against that edge.
        buttons->addStretch(1);
        buttons->addWidget(autoStart_);
        buttons->addWidget(auto_);
        buttons->addWidget(start_);
        buttons->addWidget(done_);
        column->addLayout(buttons);
    }
    if (model_)
        connect(model_, &ScrollCaptureModel::changed, this, &ScrollCapturePanelView::refresh);
    // The signal reports later changes only, so the first state has to be fetched here.
    refresh();
}

QWidget* ScrollCapturePanelView::cancelButton() const {
    return cancel_;
}

QWidget* ScrollCapturePanelView::autoButton() const {
    // Without a model the panel counts as ready. The answer changes with the phase, so a caller
    // should ask again after a change and not keep the pointer.
    const bool ready = !model_ || model_->phase() == ScrollCaptureModel::Phase::ready;
    return ready ? static_cast<QWidget*>(autoStart_) : auto_;
}

QWidget* ScrollCapturePanelView::mainButton() const {
    const bool ready = !model_ || model_->phase() == ScrollCaptureModel::Phase::ready;
    return ready ? static_cast<QWidget*>(start_) : done_;
}

void ScrollCapturePanelView::refresh() {
    if (!model_)
        return;
    using Phase = ScrollCaptureModel::Phase;
    // Only two questions are asked of the phase. Any phase other than ready gets the controls of a
    // running capture, and any other than autoScrolling gets the play symbol.
    const bool ready = model_->phase() == Phase::ready;
    const bool autoScrolling = model_->phase() == Phase::autoScrolling;
    length_->setText(ready ? QString() : model_->lengthText());
    start_->setVisible(ready);
    autoStart_->setVisible(ready);
    done_->setVisible(!ready);
    auto_->setVisible(!ready);
    auto_->setSymbol(autoScrolling ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    auto_->setToolTip(autoScrolling ? QStringLiteral("Pause auto-scroll")
                                    : QStringLiteral("Auto-scroll"));
    // The direction can be picked only until the capture starts; after that the picker leaves the
    // layout and its room goes to the other parts.
    direction_->setVisible(ready);
    direction_->setSelection(model_->horizontal());
    status_->setText(model_->status());
    const auto warning = model_->warning();
    warning_->setText(warning.value_or(QString()));
    // Presence decides, not content: a warning that is set but empty would still show the
    // triangle.
    warningRow_->setVisible(warning.has_value());
    // Only schedules a repaint, and Qt merges several requests into one, so the picture is fetched
    // when it is drawn and not on each change.
    if (preview_)
        preview_->update();
}

void ScrollCapturePanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fills the whole rectangle first, so the corners outside the rounded outline are painted too.
    p.fillRect(rect(), DS::Graphite::g850);
    QPainterPath outline;
    // The half-unit inset puts the 1-wide pen on whole units: at a width of 220 the outline runs
    // from 0.5 to 219.5, and its stroke covers 0 to 1 and 219 to 220 without being cut off.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), slim_ ? 10 : 16,
                           slim_ ? 10 : 16);
    p.fillPath(outline, DS::Graphite::g800);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.drawPath(outline);
}
