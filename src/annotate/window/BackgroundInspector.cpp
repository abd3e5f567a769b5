/*
 * Shows a document's background style in a side panel and turns each user action into a new style
 * for the document. Most controls go through change(), which copies the current style, alters one
 * part and hands the whole back. The document's backgroundChanged signal leads to refresh(), which
 * writes the style into the controls. The controls share the refreshing_ flag, which stops values
 * written by refresh() from coming back as edits. The document therefore holds the style, and the
 * panel keeps no copy of its own.
 */
#include "annotate/window/BackgroundInspector.h"

#include "annotate/document/AnnotateDocument.h"
#include "background/AlignmentGrid.h"
#include "background/BackgroundPresets.h"
#include "background/BackgroundRenderer.h"
#include "background/BackgroundSwatch.h"
#include "background/ColorWell.h"
#include "background/LabeledSlider.h"
#include "design/DS.h"
#include "design/HUD.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/SectionLabel.h"
#include "design/controls/TextLabel.h"
#include "util/ColorHelpers.h"

#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using Kind = BackgroundStyle::Fill::Kind;

constexpr int gridColumns = 5;
// The gap wanted between the visible swatches; the spacing given to the grid layout is smaller,
// see buildFills().
constexpr int gridSpacing = 8;

QLabel* text(const QString& words, qreal size, QFont::Weight weight, const QColor& color) {
    return TextLabel::make(words, DS::systemFont(size, weight), color);
}

// A section inset by the room the swatch grid keeps for its rings.
QWidget* steppedIn(QWidget* section) {
    // The box has no parent yet and takes over the section through its layout; the caller must add
    // the box to a layout in turn.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    const int ring = BackgroundSwatch::ringReach;
    layout->setContentsMargins(ring, 0, ring, 0);
    layout->addWidget(section);
    return box;
}

// The text that stands for an aspect in the segmented control. The selection slot turns it back
// with backgroundAspectFromString(), so the two must stay a matching pair.
QString aspectValue(BackgroundStyle::Aspect aspect) {
    return toString(aspect);
}

} // namespace

// The defaults are kept beside the document because currentStyle() still needs them when there is
// no document to ask.
BackgroundInspector::BackgroundInspector(AnnotateDocument& document, QWidget* parent)
    : QWidget(parent)
    , document_(&document)
    , defaults_(document.defaults()) {
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_StyledBackground, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    switch_ = new AccentSwitchStyle(QStringLiteral("Background"), false);
    switch_->setFont(DS::systemFont(14, QFont::DemiBold));
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(18, 18, 18, 18);
    headerLayout->addWidget(switch_);
    column->addWidget(header);
    // Switching on starts from the saved default, not from the style that was there before
    // switching off. Switching off hands over no style at all. This slot bypasses change(), so it
    // has to test refreshing_ itself.
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (document_ && !refreshing_)
            document_->setBackground(on ? std::optional(BackgroundStyle::savedDefault(defaults_))
                                        : std::nullopt);
    });

    // Everything below the switch sits in one widget, so that refresh() can disable and dim it in
    // one go.
    sections_ = new QWidget;
    auto* stack = new QVBoxLayout(sections_);
    stack->setSpacing(20);
    stack->addWidget(buildFills());
    stack->addWidget(steppedIn(buildSliders()));
    stack->addWidget(steppedIn(buildLayout()));
    auto* save = new SecondaryButtonStyle(QStringLiteral("Save as Default"), 32);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(save, &QAbstractButton::clicked, this, &BackgroundInspector::saveAsDefault);
    save_ = save;
    stack->addWidget(steppedIn(save_));
    stack->addStretch(1);
    // The effect covers the widget with all its children, and the widget owns it once it is set.
    dim_ = new QGraphicsOpacityEffect(sections_);
    sections_->setGraphicsEffect(dim_);

    scroll_ = new QScrollArea;
    scroll_->setWidget(sections_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept visible even when everything fits, because its width is taken off the right margin
    // below and the sections would otherwise shift.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar stands in the right-hand padding, so the sections keep their width. The
    // stack reaches 3 points into the padding for the swatches' selection rings; the other
    // sections step back in by as much.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    const int ring = BackgroundSwatch::ringReach;
    // With a ring of 3 and a bar of 10 the margins are 15 on the left and 5 on the right, which
    // with ring and bar make 18 on both sides. A bar wider than 15 leaves no right margin rather
    // than a negative one.
    stack->setContentsMargins(18 - ring, 0, std::max(0, 18 - ring - bar), 18);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the automatic fill on; with it the sections would
    // cover the colour that paintEvent() draws.
    sections_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    if (document_)
        connect(document_, &AnnotateDocument::backgroundChanged, this,
                &BackgroundInspector::refresh);
    // Gives the controls their first values, as no signal has come from the document yet. It
    // touches every control, so all of them must have been built by now.
    refresh();
}

// Builds the grid of fills: the presets first, then wallpaper, transparent, own image and solid
// colour.
QWidget* BackgroundInspector::buildFills() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(steppedIn(new SectionLabel(QStringLiteral("Fill"))));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // Swatches leave room for their selection ring, so columns stay 40 points wide and 8
    // apart measured between the swatches themselves; the ring may reach into the padding.
    grid->setContentsMargins(0, 0, 0, 0);
    // A ring of 3 makes this 8 - 2 * 3 = 2 between the widgets; the two rings facing each other
    // add 6, which gives the 8 between swatches.
    grid->setHorizontalSpacing(gridSpacing - 2 * BackgroundSwatch::ringReach);
    grid->setVerticalSpacing(gridSpacing - 2 * BackgroundSwatch::ringReach);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QList<QWidget*> items;
    const auto& presets = BackgroundPresets::all();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        auto* swatch =
            new BackgroundSwatch(BackgroundSwatch::gradient(presets[i].stops), presets[i].name);
        // The index is captured by value, since the loop variable has moved on by the time of a
        // click.
        connect(swatch, &QAbstractButton::clicked, this, [this, i] {
            change([i](BackgroundStyle& s) { s.fill = BackgroundStyle::Fill::preset(i); });
        });
        // The position in this list must equal the preset's index: refresh() compares it with the
        // index stored in the style.
        presets_.append(swatch);
        items.append(swatch);
    }
    wallpaper_ =
        new BackgroundSwatch(BackgroundSwatch::symbol(QStringLiteral("photo"), 13,
                                                      DS::Graphite::g200, DS::Graphite::g700),
                             QStringLiteral("Desktop wallpaper"));
    connect(wallpaper_, &QAbstractButton::clicked, this, &BackgroundInspector::pickWallpaper);
    transparent_ =
        new BackgroundSwatch(BackgroundSwatch::symbol(QStringLiteral("checkerboard.rectangle"), 13,
                                                      QColor(Qt::gray), Qt::white),
                             QStringLiteral("Transparent"));
    connect(transparent_, &QAbstractButton::clicked, this, [this] {
        change([](BackgroundStyle& s) { s.fill = BackgroundStyle::Fill::transparent(); });
    });
    image_ = new BackgroundSwatch(BackgroundSwatch::symbol(QStringLiteral("folder"), 13,
                                                           DS::Graphite::g200, DS::Graphite::g700),
                                  QStringLiteral("Your own image"));
    connect(image_, &QAbstractButton::clicked, this, &BackgroundInspector::showImagePanel);
    auto* well = new ColorWell;
    well->setToolTip(QStringLiteral("Solid color"));
    well->setAccessibleName(QStringLiteral("Solid color"));
    connect(well, &QAbstractButton::clicked, this, &BackgroundInspector::showColorPanel);
    colorWell_ = well;
    items << wallpaper_ << transparent_ << image_ << colorWell_;
    // Fills row by row: with five columns, item 7 lands in row 1, column 2, both counted from 0.
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(items[i], i / gridColumns, i % gridColumns, Qt::AlignCenter);
    layout->addLayout(grid);
    return section;
}

QWidget* BackgroundInspector::buildSliders() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Makes one slider running from 0 to `max` and ties it to one number of the style. The pointer
    // to member lets a single slot serve every slider; it is captured by value because the slot
    // outlives this call.
    const auto add = [&](const QString& caption, double max, bool percent,
                         double BackgroundStyle::*field) {
        auto* slider = new LabeledSlider(caption, 0, max, percent);
        connect(slider, &LabeledSlider::valueChanged, this,
                [this, field](double v) { change([&](BackgroundStyle& s) { s.*field = v; }); });
        layout->addWidget(slider);
        return slider;
    };
    padding_ = add(QStringLiteral("Padding"), 240, false, &BackgroundStyle::padding);
    inset_ = add(QStringLiteral("Inset"), 80, false, &BackgroundStyle::inset);
    corners_ = add(QStringLiteral("Corners"), 48, false, &BackgroundStyle::cornerRadius);
    // Shadow is a fraction from 0 to 1, the only one of these sliders made with the percent flag.
    shadow_ = add(QStringLiteral("Shadow"), 1, true, &BackgroundStyle::shadow);
    return section;
}

QWidget* BackgroundInspector::buildLayout() {
    using A = BackgroundStyle::Aspect;
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new SectionLabel(QStringLiteral("Layout")));

    // No real choice is passed here; refresh() selects the segment once the panel is complete.
    aspect_ = new PillSegmented({{aspectValue(A::auto_), QStringLiteral("Auto")},
                                 {aspectValue(A::sixteenNine), QStringLiteral("16:9")},
                                 {aspectValue(A::square), QStringLiteral("1:1")},
                                 {aspectValue(A::nineSixteen), QStringLiteral("9:16")}},
                                QVariant(), 28);
    // The four choices share whatever width the panel has.
    aspect_->setMinimumWidth(1);
    aspect_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(aspect_, &PillSegmented::selectionChanged, this, [this](const QVariant& value) {
        // A value that names no aspect is dropped and the style stays as it is.
        if (const auto aspect = backgroundAspectFromString(value.toString()))
            change([&](BackgroundStyle& s) { s.aspect = *aspect; });
    });
    layout->addWidget(aspect_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    alignment_ = new AlignmentGrid;
    // Inside the slot `row` is the picked row of the grid, not the layout declared above.
    connect(alignment_, &AlignmentGrid::picked, this, [this](int column, int row) {
        change([&](BackgroundStyle& s) { s.alignment = {column, row}; });
    });
    row->addWidget(alignment_, 0, Qt::AlignVCenter);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(
        text(QStringLiteral("Auto Balance"), 12.5, QFont::Medium, DS::Graphite::g100));
    QLabel* detail =
        text(QStringLiteral("Evens out uneven margins"), 10.5, QFont::Normal, DS::Graphite::g300);
    detail->setWordWrap(true);
    // Lets the wrapped text shrink, so that it takes just the width left between the grid and the
    // switch.
    detail->setMinimumWidth(1);
    labels->addWidget(detail);
    row->addLayout(labels, 1);
    // The caption stands in the labels beside it, so the switch has no text of its own and needs
    // the accessible name for screen readers.
    autoBalance_ = new AccentSwitchStyle(QString(), false);
    autoBalance_->setAccessibleName(QStringLiteral("Auto Balance"));
    connect(autoBalance_, &QAbstractButton::toggled, this,
            [this](bool on) { change([on](BackgroundStyle& s) { s.autoBalance = on; }); });
    row->addWidget(autoBalance_, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return section;
}

// Without a background this is the saved default, so the dimmed controls show what switching on
// would bring.
BackgroundStyle BackgroundInspector::currentStyle() const {
    if (document_ && document_->background())
        return *document_->background();
    return BackgroundStyle::savedDefault(defaults_);
}

// 1 with a background, 0.4 without, as refresh() last set it.
double BackgroundInspector::sectionsOpacity() const {
    return dim_->opacity();
}

// The edit runs before this returns, so callers may capture their locals by reference. On a
// document without a background the edit is applied to the saved default and the result is set,
// which switches the background on; the disabled sections keep the user's clicks from doing that.
void BackgroundInspector::change(const std::function<void(BackgroundStyle&)>& edit) {
    // Showing the document's style is no edit of it.
    if (!document_ || refreshing_)
        return;
    BackgroundStyle style = currentStyle();
    edit(style);
    document_->setBackground(style);
}

void BackgroundInspector::refresh() {
    const bool on = document_ && document_->background().has_value();
    const BackgroundStyle style = currentStyle();
    // Must be set before the first control is touched. If the document gains a background by
    // another route, setChecked(true) emits toggled, and without the flag that slot would replace
    // the new style with the saved default.
    refreshing_ = true;
    switch_->setChecked(on);
    sections_->setEnabled(on);
    dim_->setOpacity(on ? 1.0 : 0.4);

    // Both kind and index are compared, so no preset stays marked while another kind of fill is in
    // use.
    for (qsizetype i = 0; i < presets_.size(); ++i)
        presets_[i]->setSelected(style.fill.kind == Kind::preset && style.fill.index == i);
    wallpaper_->setSelected(style.fill.kind == Kind::wallpaper);
    transparent_->setSelected(style.fill.kind == Kind::transparent);
    image_->setSelected(style.fill.kind == Kind::image);
    // The well turns white for fills of another kind and for a colour text that cannot be read, so
    // the colour dialog then starts from white too.
    const QColor wellColor = style.fill.kind == Kind::color
                                 ? ColorHelpers::fromHex(style.fill.text).value_or(Qt::white)
                                 : QColor(Qt::white);
    // The cast holds because buildFills() puts nothing but a ColorWell in this member.
    static_cast<ColorWell*>(colorWell_)->setColor(wellColor);

    padding_->setValue(style.padding);
    inset_->setValue(style.inset);
    corners_->setValue(style.cornerRadius);
    shadow_->setValue(style.shadow);
    aspect_->setSelection(aspectValue(style.aspect));
    alignment_->setAlignment(style.alignment.column, style.alignment.row);
    autoBalance_->setChecked(style.autoBalance);
    // Reached on every path; a return added above would leave the flag set, and later edits from
    // the panel would be ignored.
    refreshing_ = false;
}

// An invalid colour is what a cancelled dialog returns, and it leaves the fill alone. The style
// stores the colour as hex text, which refresh() parses again for the well.
void BackgroundInspector::pickColor(const QColor& color) {
    if (!color.isValid())
        return;
    const QString hex = ColorHelpers::hexString(color);
    change([&](BackgroundStyle& s) { s.fill = BackgroundStyle::Fill::color(hex); });
}

// An empty path means the dialog was cancelled. Just the path goes into the style; the picture is
// not read here.
void BackgroundInspector::chooseImage(const QString& path) {
    if (path.isEmpty())
        return;
    change([&](BackgroundStyle& s) { s.fill = BackgroundStyle::Fill::image(path); });
}

// The fill is set first, so it takes effect even when no screen is found under the pointer and the
// picture is not fetched anew.
void BackgroundInspector::pickWallpaper() {
    change([](BackgroundStyle& s) { s.fill = BackgroundStyle::Fill::wallpaper(); });
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen || !document_)
        return;
    // The canvas redraws once with what the cache holds, and again with the new picture.
    AnnotateDocument* document = document_;
    // With the document as context, the continuation runs on its thread and is dropped if the
    // document goes first; it does not depend on this panel. The style is the same by then, so the
    // signal has to be emitted by hand.
    BackgroundRenderer::refreshWallpaper(screen, document->pictures().wallpaper)
        .then(document, [document] { Q_EMIT document->backgroundChanged(); });
}

void BackgroundInspector::showImagePanel() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Choose Background Image"), QString(),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.gif *.bmp *.tif *.tiff "
                       "*.webp)"));
    chooseImage(path);
}

void BackgroundInspector::showColorPanel() {
    const QColor current = static_cast<ColorWell*>(colorWell_)->color();
    const QColor picked = QColorDialog::getColor(current, this, QString());
    pickColor(picked);
}

// Stores the whole style, fill included. The switch starts from it next time, and currentStyle()
// falls back to it.
void BackgroundInspector::saveAsDefault() {
    // The confirmation only follows a default that was really stored.
    if (BackgroundStyle::setSavedDefault(currentStyle(), defaults_))
        HUD::show(QStringLiteral("Saved as default background"),
                  QStringLiteral("checkmark.circle.fill"), 1.6);
}

// The panel draws its own ground, which shows through the scroll area because the automatic fills
// are off there. The hairline comes second, as its faint white is blended over the fill.
void BackgroundInspector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    // The hairline along the left edge.
    p.fillRect(QRectF(0, 0, 1, height()), QColor(255, 255, 255, 15));
}
