/*
 * Draws the setup bar and keeps its controls in step with the model. The controls report to the
 * model through set() or a callback; its changed() signal runs sync(), which refreshes checks,
 * enabled states, texts and sizes and lastly resizes the view to fit. Switches that a GIF can't
 * use are greyed but keep their values. The chips and buttons refuse focus, so clicking them
 * doesn't take the keyboard from the panel that handles Return and Esc.
 */
#include "recording/session/RecordingSetupView.h"

#include "design/DS.h"
#include "design/GlassSurface.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/DividerBar.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/ToggleChip.h"
#include "design/controls/ToolButton.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/WindowSizer.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace {

using Toggle = RecordingSetupModel::Toggle;

// Shared by paintEvent() and opaqueShape(), so the window's cut follows the painted glass.
constexpr qreal kGlassRadius = 18;

// "Studio" with its wand: lit with the accent gradient while on (and not a GIF).
class StudioButton : public QAbstractButton {
public:
    StudioButton(RecordingSetupModel* model, QWidget* parent)
        : QAbstractButton(parent)
        , model_(model) {
        const QString help = QStringLiteral("Studio: automatic zooms, smooth cursor, backgrounds");
        setToolTip(help);
        setAccessibleName(help);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(sizeHint());
    }

    // The switch itself stays on during a GIF, so the lit look returns when the user goes back to
    // Video. The same rule decides c.studio in choices().
    bool looksActive() const { return model_->studio() && !model_->gif(); }

    QSize sizeHint() const override {
        const qreal text = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("Studio"));
        // Left padding, symbol, gap, text, right padding, rounded up so the text isn't cut: a text
        // of 40.2 gives 81.2, so 82. paintEvent() places symbol and text by the same numbers.
        return QSize(int(std::ceil(11 + kSymbol + 5 + text + 11)), 34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool active = looksActive();
        if (!isEnabled())
            p.setOpacity(0.5);
        if (active) {
            p.save();
            // setOpacity() replaces the painter's value, so the product keeps any dimming already
            // set; the save and restore confine the halving to the fill.
            p.setOpacity(p.opacity() * 0.5);
            p.fillPath(DS::continuousRoundedRect(r, 10), DS::accentGradient(r));
            p.restore();
        }
        ControlPainting::strokeBorder(p, r, 10,
                                      active ? DS::accentRing : ControlPainting::white(0.08));
        const QColor ink = active ? QColor(Qt::white) : DS::Graphite::g300;
        Symbols::paint(p, QStringLiteral("wand.and.stars"), QRectF(11, 0, kSymbol, height()), 12,
                       ink);
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(11 + kSymbol + 5, 0, width() - 11 - kSymbol - 5, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Studio"));
    }

private:
    static constexpr qreal kSymbol = 14;
    RecordingSetupModel* model_;
};

// The recorded size: plain text, or with a chevron a menu of window sizes.
class SizeButton : public QAbstractButton {
public:
    SizeButton(RecordingSetupModel* model, QWidget* parent)
        : QAbstractButton(parent)
        , model_(model) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFont(DS::systemFont(11, QFont::DemiBold));
    }

    QSize sizeHint() const override {
        const qreal text = QFontMetricsF(font()).horizontalAdvance(model_->sizeText());
        // The menu form adds a gap of 3 and a chevron of 9 and pads by 4, not 2: a text of 60
        // needs 80 with the chevron and 64 without. paintEvent() relies on the same offsets.
        const qreal w = model_->canResize() ? 4 + text + 3 + 9 + 4 : 2 + text + 2;
        return QSize(int(std::ceil(w)), 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        if (!model_->canResize()) {
            p.setPen(DS::Graphite::g300);
            p.drawText(QRectF(rect()).adjusted(2, 0, -2, 0), Qt::AlignCenter, model_->sizeText());
            return;
        }
        if (isDown())
            p.fillPath(DS::continuousRoundedRect(QRectF(rect()), 7), ControlPainting::white(0.08));
        p.setPen(DS::Graphite::g200);
        const qreal text = QFontMetricsF(font()).horizontalAdvance(model_->sizeText());
        // The extra 1 is slack over the measured width; it uses part of the gap of 3 and doesn't
        // reach the chevron.
        p.drawText(QRectF(4, 0, text + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   model_->sizeText());
        Symbols::paint(p, QStringLiteral("chevron.down"), QRectF(4 + text + 3, 0, 9, height()), 8,
                       DS::Graphite::g200);
    }

private:
    RecordingSetupModel* model_;
};

void addDivider(QHBoxLayout* row, QWidget* parent) {
    row->addSpacing(4);
    row->addWidget(new DividerBar(26, parent));
    row->addSpacing(4);
}

} // namespace

RecordingSetupView::RecordingSetupView(RecordingSetupModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , translucent_(GlassSurface::translucencyAvailable()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    // kMargin is the transparent rim that barRect() takes off again; the extra 8 and 10 lie inside
    // the glass.
    row->setContentsMargins(kMargin + 8, kMargin, kMargin + 10, kMargin);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignVCenter);

    // The segments carry false and true as values, so the selection that comes back is the gif
    // flag itself.
    format_ = new PillSegmented({{false, QStringLiteral("Video")}, {true, QStringLiteral("GIF")}},
                                model->gif(), 34, this);
    format_->setFixedWidth(128);
    connect(format_, &PillSegmented::selectionChanged, this,
            [this](const QVariant& value) { model_->set(Toggle::gif, value.toBool()); });
    row->addWidget(format_);
    addDivider(row, this);

    struct ChipSpec {
        Toggle toggle;
        const char* symbol;
        const char* offSymbol;
        const char* help;
    };
    const auto addChip = [&](const ChipSpec& spec) {
        auto* chip =
            new ToggleChip(model->value(spec.toggle), QString::fromUtf8(spec.symbol),
                           QString::fromUtf8(spec.offSymbol), QString::fromUtf8(spec.help), this);
        chip->setFocusPolicy(Qt::NoFocus);
        // Copied because spec is a temporary that is gone by the time the lambda runs.
        const Toggle toggle = spec.toggle;
        connect(chip, &QAbstractButton::toggled, this,
                [this, toggle](bool on) { model_->set(toggle, on); });
        // Indexed by Toggle. The gif and studio slots get no chip, as other controls serve them,
        // which is why sync() tests each slot for null.
        chips_[int(toggle)] = chip;
        row->addWidget(chip);
    };
    addChip({Toggle::microphone, "mic.fill", "mic.slash", "Microphone"});
    addChip({Toggle::systemAudio, "speaker.wave.2.fill", "speaker.slash", "Computer audio"});
    addChip({Toggle::camera, "video.fill", "video.slash", "Camera"});
    addChip({Toggle::notes, "note.text", "note.text", "Speaker notes (only you see them)"});
    addDivider(row, this);
    addChip({Toggle::cursor, "cursorarrow", "cursorarrow.slash", "Show cursor"});
    addChip({Toggle::clicks, "cursorarrow.click.2", "cursorarrow.click", "Highlight clicks"});
    addChip({Toggle::keystrokes, "keyboard.fill", "keyboard", "Show keystrokes"});

    auto* studio = new StudioButton(model, this);
    studio->setFont(DS::systemFont(12, QFont::DemiBold));
    // Measured again because the constructor took its size before this font was set.
    studio->setFixedSize(studio->sizeHint());
    // The button isn't checkable and holds no state: a click flips the model, and sync() has it
    // repainted.
    connect(studio, &QAbstractButton::clicked, this,
            [this] { model_->set(Toggle::studio, !model_->studio()); });
    studio_ = studio;
    row->addWidget(studio);
    addDivider(row, this);

    sizeButton_ = new SizeButton(model, this);
    sizeMenu_ = new QMenu(this);
    sizeMenu_->addSection(QStringLiteral("Resize the window to"));
    // Choosing a size only reports it through onResize; the shown text stays until setSizeText()
    // brings the new size.
    for (const QSizeF& size : WindowSizer::presets())
        sizeMenu_->addAction(WindowSizer::title(size), this, [this, size] {
            if (model_->onResize)
                model_->onResize(size);
        });
    connect(sizeButton_, &QAbstractButton::clicked, this, [this] {
        // popup() returns at once, so the event loop isn't nested while the menu is open.
        if (model_->canResize())
            sizeMenu_->popup(sizeButton_->mapToGlobal(QPoint(0, sizeButton_->height() + 4)));
    });
    row->addWidget(sizeButton_);

    cancel_ = new ToolButton(QStringLiteral("xmark"), QStringLiteral("Cancel (Esc)"), false, false,
                             32, this);
    cancel_->setFocusPolicy(Qt::NoFocus);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        // Empty until the panel's run() sets it, so a click before that does nothing; onStart
        // below is the same.
        if (model_->onCancel)
            model_->onCancel();
    });
    row->addWidget(cancel_);

    // Made without text; the sync() that ends this constructor gives it its text and width.
    record_ = new PrimaryButtonStyle(QString(), 36, true, false, this);
    record_->setLeadingDot(9);
    record_->setToolTip(QStringLiteral("Start recording (Return)"));
    record_->setFocusPolicy(Qt::NoFocus);
    connect(record_, &QAbstractButton::clicked, this, [this] {
        if (model_->onStart)
            model_->onStart();
    });
    row->addWidget(record_);

    connect(model, &RecordingSetupModel::changed, this, &RecordingSetupView::sync);
    // Connecting emits nothing, so the first pass is made by hand. It needs every control to
    // exist, and the panel reads the view's size straight after construction.
    sync();
}

// Takes a Toggle as an int; one out of range gives null, and so do gif and studio, which have no
// chip.
ToggleChip* RecordingSetupView::chip(int toggle) const {
    return toggle >= 0 && toggle < 9 ? chips_[toggle] : nullptr;
}

QRect RecordingSetupView::barRect() const {
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

// In the view's own coordinates, which serve as the panel's mask because the view fills the panel
// without margins. The polygon has whole-number points, so the curve is approximate.
QRegion RecordingSetupView::opaqueShape() const {
    return QRegion(
        DS::continuousRoundedRect(QRectF(barRect()), kGlassRadius).toFillPolygon().toPolygon());
}

void RecordingSetupView::sync() {
    const bool gif = model_->gif();
    format_->setSelection(gif);
    for (int i = 0; i < 9; ++i)
        if (ToggleChip* c = chips_[i])
            c->setChecked(model_->value(Toggle(i))); // toggled() sets the same value: no write
    // Greyed but not unchecked: the stored value survives a switch to GIF and back, while
    // choices() leaves both sounds out of a GIF.
    chips_[int(Toggle::microphone)]->setEnabled(!gif);
    chips_[int(Toggle::systemAudio)]->setEnabled(!gif);
    studio_->setEnabled(!gif);
    studio_->setAccessibleDescription(model_->studio() ? QStringLiteral("On")
                                                       : QStringLiteral("Off"));
    studio_->update();
    sizeButton_->setEnabled(model_->canResize());
    sizeButton_->setToolTip(
        model_->canResize() ? QStringLiteral("Resize the window to an exact size before recording")
                            : QString());
    // The width depends on the text and on canResize, and a fixed size doesn't follow the hint by
    // itself.
    sizeButton_->setFixedSize(sizeButton_->sizeHint());
    sizeButton_->update();
    record_->setText(gif ? QStringLiteral("Record GIF") : QStringLiteral("Record"));
    record_->setFixedSize(record_->sizeHint());
    setFixedHeight(kBarHeight + 2 * kMargin);
    // Applies the new fixed sizes now; otherwise sizeHint() could still give the old width, and
    // the panel sizes and centres itself from this view's size right after.
    if (layout())
        layout()->activate();
    resize(sizeHint());
}

void RecordingSetupView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the translucency read once at construction, so a later change doesn't alter how this
    // bar is painted.
    GlassSurface::paint(p, QRectF(barRect()), kGlassRadius, true, translucent_);
}
