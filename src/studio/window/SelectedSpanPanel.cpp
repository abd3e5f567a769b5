/*
 * Shows the controls for the one span selected on the timeline and writes their changes back to
 * that span. Both model signals lead to refresh(), which compares what current() finds with what
 * is on show and rebuilds the controls only when the selected span or its kind differs. Other
 * changes reach the existing controls through InspectorRows::follow(), so a slider survives its
 * own drag. The controls keep the span's id and never a pointer to it, because each write replaces
 * the project. With nothing to show, the panel is hidden.
 */
#include "studio/window/SelectedSpanPanel.h"

#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/TextLabel.h"
#include "design/controls/Well.h"
#include "export/MediaExport.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/InspectorRows.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The first span of `list` with `id`, or null.
template <typename Span> const Span* spanWithId(const QList<Span>& list, const QUuid& id) {
    for (const Span& span : list)
        if (span.id == id)
            return &span;
    return nullptr;
}

// Ties a camera layout to its two texts, the short one for the picker and the longer one for the
// sentence below it.
struct LayoutName {
    CameraLayout layout;
    const char* option;
    const char* name; // as the explanation says it
};
// The order here is the order of the picker's options.
constexpr LayoutName kLayouts[] = {
    {CameraLayout::overlay, "Bubble", "Bubble"},
    {CameraLayout::side, "Side", "Side by Side"},
    {CameraLayout::camera, "Full", "Camera Only"},
    {CameraLayout::screen, "None", "Screen Only"},
};

// The name is put into lower case for the middle of a sentence: the side layout reads "Switches to
// side by side for this stretch, …".
QString cameraExplanation(CameraLayout layout) {
    QString name;
    for (const LayoutName& entry : kLayouts)
        if (entry.layout == layout)
            name = QString::fromUtf8(entry.name);
    return QStringLiteral("Switches to ") + name.toLower() +
           QStringLiteral(" for this stretch, with an animated change at both ends.");
}

} // namespace

SelectedSpanPanel::SelectedSpanPanel(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("selectedSpan"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&model_, &StudioModel::selectionChanged, this, &SelectedSpanPanel::refresh);
    connect(&model_, &StudioModel::settingsChanged, this, &SelectedSpanPanel::refresh);
    // Needed before refresh(), which returns at once when nothing is selected, as that equals the
    // initial state.
    hide();
    refresh();
}

// Empty while no span is shown.
QString SelectedSpanPanel::title() const {
    return well_ && title_ ? title_->text() : QString();
}

// Whole rates lose their decimals: 2 gives "2×" and 1.5 gives "1.5×".
QString SelectedSpanPanel::rateTitle(double rate) {
    const bool whole = rate == std::round(rate); // std::round rounds halves away from zero
    return LabeledSlider::formatted(whole ? "%.0f×" : "%.1f×", rate);
}

// `length` is the span's length in the recording, in seconds. A length of 12 at rate 4 "plays in
// 3.0s".
QString SelectedSpanPanel::speedExplanation(double length, double rate) {
    // The timeline plays a speed-up whose rate is not above 0 at normal speed, so that is
    // what it says for one read from a damaged project.
    const double played = length / (rate > 0 ? rate : 1);
    return MediaExport::durationString(length) + QStringLiteral(" plays in ") +
           LabeledSlider::formatted("%.1f", played) +
           QStringLiteral("s. The sound speeds up too, at the same pitch.");
}

QString SelectedSpanPanel::cutExplanation(double length) {
    return QStringLiteral("Removes ") + LabeledSlider::formatted("%.1f", length) +
           QStringLiteral("s. Drag the edges on the timeline to adjust.");
}

// Describes what the panel should show. A selection whose span is no longer in the project counts
// as none. The kind is included where the set of controls depends on it, for clips and effects;
// zooms and camera spans have one set each and use 0.
std::optional<SelectedSpanPanel::Shown> SelectedSpanPanel::current() const {
    const auto& selection = model_.selection();
    if (!selection)
        return std::nullopt;
    const StudioSettings& s = model_.settings();
    using Kind = StudioModel::Selection::Kind;
    switch (selection->kind) {
    case Kind::zoom:
        if (spanWithId(s.segments(), selection->id))
            return Shown{*selection, 0};
        break;
    case Kind::clip:
        if (const ClipEdit* clip = spanWithId(s.clipEdits(), selection->id))
            return Shown{*selection, int(clip->kind)};
        break;
    case Kind::camera:
        if (spanWithId(s.cameraSpans(), selection->id))
            return Shown{*selection, 0};
        break;
    case Kind::effect:
        if (const EffectSpan* effect = spanWithId(s.effects(), selection->id))
            return Shown{*selection, int(effect->kind)};
        break;
    }
    return std::nullopt;
}

// The comparison is what keeps the controls alive: moving a slider changes the project but not the
// span's id or kind, so nothing is rebuilt under the pointer. Changing an effect from blur to
// highlight does differ and rebuilds.
void SelectedSpanPanel::refresh() {
    const std::optional<Shown> now = current();
    if (now == shown_)
        return;
    shown_ = now;
    rebuild();
}

// Replaces the whole well, never single rows. The build functions below rely on well_ and title_
// being set first, since they give their controls to the one and their heading to the other.
void SelectedSpanPanel::rebuild() {
    if (well_) {
        // The old controls may be in the middle of the signal that led here.
        well_->hide();
        layout()->removeWidget(well_);
        // Deleted from the event loop, so a control that is still emitting outlives its own
        // signal. Until then its connections work too, which is why the followers below must cope
        // with a span that is gone.
        well_->deleteLater();
        well_ = nullptr;
        title_ = nullptr;
    }
    if (!shown_) {
        hide();
        return;
    }
    // Counts the times controls were built, not the calls that only clear the panel.
    ++builds_;
    well_ = new Well(10, this);
    auto* content = new QVBoxLayout(well_);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(10);
    title_ = TextLabel::make(QString(), DS::systemFont(11.5, QFont::DemiBold), DS::Graphite::g200,
                             well_);
    title_->setObjectName(QStringLiteral("title"));
    content->addWidget(title_);

    // The build functions capture this id by value in their connections, so it stays usable after
    // shown_ changes.
    const QUuid id = shown_->selection.id;
    using Kind = StudioModel::Selection::Kind;
    switch (shown_->selection.kind) {
    case Kind::zoom:
        buildZoom(content, id);
        break;
    case Kind::clip:
        buildClip(content, id, shown_->kind);
        break;
    case Kind::camera:
        buildCamera(content, id);
        break;
    case Kind::effect:
        buildEffect(content, id, shown_->kind);
        break;
    }
    layout()->addWidget(well_);
    show();
}

// Three controls, each following one field of the zoom and writing it through updateSegment().
// InspectorRows::bind() does not fit here, as it reads and writes the project as a whole and not
// one span found by id.
void SelectedSpanPanel::buildZoom(QVBoxLayout* content, const QUuid& id) {
    title_->setText(QStringLiteral("Selected zoom"));
    StudioModel& m = model_;
    // Searches the project at every call and returns null once the span has been deleted; the
    // followers then leave their control as it is.
    auto span = [&m, id] { return spanWithId(m.settings().segments(), id); };

    PillSegmented* look = InspectorRows::picker(
        {{false, QStringLiteral("Zoom In")}, {true, QStringLiteral("Loupe")}}, well_);
    look->setObjectName(QStringLiteral("zoomLook"));
    InspectorRows::follow(look, m, [look, span] {
        if (const ZoomSegment* z = span())
            look->setSelection(z->isLoupe());
    });
    // The new value is copied into the inner function, which changes only this field of the
    // segment with the id.
    connect(look, &PillSegmented::selectionChanged, this, [&m, id](const QVariant& v) {
        m.updateSegment(id, [on = v.toBool()](ZoomSegment& z) { z.loupe = on; });
    });
    content->addWidget(look);

    LabeledSlider* amount =
        InspectorRows::sliderD(QStringLiteral("Amount"), 1.2, 4.0, "%.1f×", 1, well_);
    amount->setObjectName(QStringLiteral("amount"));
    InspectorRows::follow(amount, m, [amount, span] {
        if (const ZoomSegment* z = span())
            amount->setValue(z->scale);
    });
    connect(amount, &LabeledSlider::valueChanged, this,
            [&m, id](double v) { m.updateSegment(id, [v](ZoomSegment& z) { z.scale = v; }); });
    content->addWidget(amount);

    AccentSwitchStyle* follows = InspectorRows::toggle(QStringLiteral("Follow the cursor"), well_);
    follows->setObjectName(QStringLiteral("follow"));
    // Set once for each build; without a track the switch cannot be used, though it still shows
    // the stored value.
    follows->setEnabled(m.track() != nullptr);
    InspectorRows::follow(follows, m, [follows, span] {
        if (const ZoomSegment* z = span())
            follows->setChecked(z->follow);
    });
    connect(follows, &AccentSwitchStyle::clicked, this,
            [&m, id](bool on) { m.updateSegment(id, [on](ZoomSegment& z) { z.follow = on; }); });
    content->addWidget(follows);
}

// A speed-up gets a rate picker and a sentence about the time it takes; the other kind has just
// the sentence. The kind is fixed for the life of these controls, as a change of it rebuilds them.
void SelectedSpanPanel::buildClip(QVBoxLayout* content, const QUuid& id, int kind) {
    StudioModel& m = model_;
    auto span = [&m, id] { return spanWithId(m.settings().clipEdits(), id); };
    // Made before the branches because both fill it, but added to the layout at the end, so it
    // stands below the picker.
    QLabel* explanation = InspectorRows::explanation(QString(), well_);
    explanation->setObjectName(QStringLiteral("explanation"));

    if (ClipEdit::Kind(kind) == ClipEdit::Kind::speed) {
        title_->setText(QStringLiteral("Speed up"));
        QList<PillSegmented::Option> options;
        // Each option carries its rate as a double, the same type as the clip's field, so the
        // stored rate can be matched to an option.
        for (double rate : ClipEdit::rates())
            options.append({rate, rateTitle(rate)});
        PillSegmented* rates = InspectorRows::picker(options, well_);
        rates->setObjectName(QStringLiteral("rate"));
        InspectorRows::follow(rates, m, [rates, span] {
            if (const ClipEdit* c = span())
                rates->setSelection(c->rate);
        });
        connect(rates, &PillSegmented::selectionChanged, this, [&m, id](const QVariant& v) {
            m.updateClip(id, [rate = v.toDouble()](ClipEdit& c) { c.rate = rate; });
        });
        content->addWidget(rates);
        // Follows the clip's edges as well as its rate, so the sentence is brought up to date when
        // the span is resized.
        InspectorRows::follow(explanation, m, [explanation, span] {
            if (const ClipEdit* c = span())
                explanation->setText(speedExplanation(c->end - c->start, c->rate));
        });
    } else {
        title_->setText(QStringLiteral("Cut"));
        InspectorRows::follow(explanation, m, [explanation, span] {
            if (const ClipEdit* c = span())
                explanation->setText(cutExplanation(c->end - c->start));
        });
    }
    content->addWidget(explanation);
}

// The picker's options carry layouts as int, so the value is cast on the way in and on the way
// out; both sides must keep to that type.
void SelectedSpanPanel::buildCamera(QVBoxLayout* content, const QUuid& id) {
    title_->setText(QStringLiteral("Camera layout change"));
    StudioModel& m = model_;
    auto span = [&m, id] { return spanWithId(m.settings().cameraSpans(), id); };
    QList<PillSegmented::Option> options;
    for (const LayoutName& entry : kLayouts)
        options.append({int(entry.layout), QString::fromUtf8(entry.option)});
    PillSegmented* layouts = InspectorRows::picker(options, well_);
    layouts->setObjectName(QStringLiteral("layout"));
    QLabel* explanation = InspectorRows::explanation(QString(), well_);
    explanation->setObjectName(QStringLiteral("explanation"));
    // One follower serves both controls, so the sentence and the picker change together and come
    // from the same stored layout.
    InspectorRows::follow(layouts, m, [layouts, explanation, span] {
        if (const CameraSpan* c = span()) {
            layouts->setSelection(int(c->layout));
            explanation->setText(cameraExplanation(c->layout));
        }
    });
    connect(layouts, &PillSegmented::selectionChanged, this, [&m, id](const QVariant& v) {
        m.updateCameraSpan(
            id, [layout = CameraLayout(v.toInt())](CameraSpan& c) { c.layout = layout; });
    });
    content->addWidget(layouts);
    content->addWidget(explanation);
}

// A hidden cursor has no rectangle and no strength, so it gets a sentence alone. The other kinds
// share a picker and a slider.
void SelectedSpanPanel::buildEffect(QVBoxLayout* content, const QUuid& id, int kind) {
    const auto effectKind = EffectSpan::Kind(kind);
    // The leading :: picks the free function for effect kinds; inside the class, the panel's own
    // title() would hide it.
    title_->setText(::title(effectKind));
    if (effectKind == EffectSpan::Kind::hideCursor) {
        QLabel* explanation = InspectorRows::explanation(
            QStringLiteral("The cursor fades out for this stretch. Drag the edges on the "
                           "timeline to adjust."),
            well_);
        explanation->setObjectName(QStringLiteral("explanation"));
        content->addWidget(explanation);
        return;
    }
    StudioModel& m = model_;
    auto span = [&m, id] { return spanWithId(m.settings().effects(), id); };
    QList<PillSegmented::Option> options;
    // hideCursor is left out, so this picker can only turn one area effect into another.
    for (EffectSpan::Kind k :
         {EffectSpan::Kind::blur, EffectSpan::Kind::pixelate, EffectSpan::Kind::highlight})
        options.append({int(k), ::title(k)});
    PillSegmented* kinds = InspectorRows::picker(options, well_);
    kinds->setObjectName(QStringLiteral("kind"));
    InspectorRows::follow(kinds, m, [kinds, span] {
        if (const EffectSpan* e = span())
            kinds->setSelection(int(e->kind));
    });
    // Picking another kind makes refresh() rebuild the panel while this signal is still being
    // sent, and the picker is then replaced by a new one.
    connect(kinds, &PillSegmented::selectionChanged, this, [&m, id](const QVariant& v) {
        m.updateEffect(id, [k = EffectSpan::Kind(v.toInt())](EffectSpan& e) { e.kind = k; });
    });
    content->addWidget(kinds);

    // Chosen once for each build, which is enough because a change of kind builds the slider
    // again.
    const QString label = effectKind == EffectSpan::Kind::highlight ? QStringLiteral("Dim the rest")
                                                                    : QStringLiteral("Strength");
    // The stored strength runs from 0 to 1 and only its text is scaled, so 0.5 reads 50%.
    LabeledSlider* strength = InspectorRows::sliderD(label, 0, 1, "%.0f%%", 100, well_);
    strength->setObjectName(QStringLiteral("strength"));
    InspectorRows::follow(strength, m, [strength, span] {
        if (const EffectSpan* e = span())
            strength->setValue(e->strength);
    });
    connect(strength, &LabeledSlider::valueChanged, this,
            [&m, id](double v) { m.updateEffect(id, [v](EffectSpan& e) { e.strength = v; }); });
    content->addWidget(strength);

    QLabel* explanation = InspectorRows::explanation(
        QStringLiteral("Drag the box on the preview to place it. Zooms pause while you do."),
        well_);
    explanation->setObjectName(QStringLiteral("explanation"));
    content->addWidget(explanation);
}
