/*
 * Builds the whole column once, in the constructor, from the model as it is at that moment. The
 * helpers in InspectorRows tie each control to the model: an edit goes into the project's
 * settings, and the model's signals bring the stored value back to the control. Rows go through
 * addRow() into one layout inside the scroll area, while the footer sits below it in the outer
 * layout and does not scroll. The background and hairlines are painted by the inspector itself,
 * underneath its children.
 */
#include "studio/window/StudioInspector.h"

#include "design/DS.h"
#include "design/HUD.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "studio/model/StudioLook.h"
#include "studio/window/FormatTile.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/SelectedSpanPanel.h"
#include "studio/window/StudioAudioSection.h"
#include "studio/window/StudioBackgroundSection.h"
#include "studio/window/StudioCameraSection.h"
#include "studio/window/StudioCaptionsSection.h"
#include "studio/window/StudioCursorSection.h"
#include "studio/window/StudioExportFooter.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioRootView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {

// The output resolutions offered, by the canvas's shorter side.
const QList<PillSegmented::Option> kResolutions = {
    {qint64(720), QStringLiteral("720p")},
    {qint64(1080), QStringLiteral("1080p")},
    {qint64(1440), QStringLiteral("1440p")},
    {qint64(2160), QStringLiteral("4K")},
};

// A section's content: a column of rows 10 points apart.
QWidget* column(QVBoxLayout** layout) {
    // Made without a parent: the finished section gets one when addRow() puts it into the list.
    auto* content = new QWidget;
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return content;
}

} // namespace

// The default look store holds the model by reference, as the inspector itself does, so the model
// has to outlive this widget.
StudioInspector::StudioInspector(StudioModel& model, const StudioActions& actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(actions)
    , lookStore_(
          [&model](const StudioLook& look) { return look.saveAsDefault(model.defaults()); }) {
    setObjectName(QStringLiteral("inspector"));
    setFixedWidth(StudioRootView::kInspectorWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, and with no horizontal bar the rows have to fit into
    // it. The vertical bar is always on, so that width stays the same when the list grows past the
    // window's height.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    // addRow() and section() reach the content widget through this layout's parentWidget(), so the
    // layout has to exist before the first row is added and stay installed on that widget.
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(18, 18, 18, 18);
    list_->setSpacing(24);
    scroll_->setWidget(content);
    // After setWidget, which turns the filling on: the column's own fill shows through.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    using InspectorRows::section;
    panel_ = new SelectedSpanPanel(model_);
    addRow(panel_);
    addRow(formatSection());
    addRow(section(QStringLiteral("Background"), new StudioBackgroundSection(model_)));
    addRow(zoomSection());
    QWidget* cursor = section(QStringLiteral("Cursor"), new StudioCursorSection(model_));
    if (!model_.track()) {
        // Without a cursor track there is no pointer to style: shown, dimmed and inert.
        cursor->setEnabled(false);
        // The effect sits on the section's top widget and so dims everything inside it together.
        // The widget owns the effect.
        auto* dim = new QGraphicsOpacityEffect(cursor);
        dim->setOpacity(0.5);
        cursor->setGraphicsEffect(dim);
    }
    addRow(cursor);
    // Asked once, while the column is built; a recording without a camera gets no row at all,
    // unlike the cursor section, which is kept and disabled.
    if (model_.hasCamera())
        addRow(section(QStringLiteral("Camera"), new StudioCameraSection(model_)));
    addRow(section(QStringLiteral("Captions"), new StudioCaptionsSection(model_)));
    addRow(section(QStringLiteral("Audio"), new StudioAudioSection(model_)));
    addRow(motionSection());
    saveLook_ = saveLookRow();
    addRow(saveLook_);
    // Takes up the height left over in a tall window, so the rows stay together at the top. It
    // must remain the last item.
    list_->addStretch(1);

    footer_ = new StudioExportFooter(model_, actions_, this);
    layout->addWidget(footer_);
}

// Replaces the store for later clicks. An empty function is allowed: saveLook() then reports that
// the look could not be saved.
void StudioInspector::setLookStore(LookStore store) {
    lookStore_ = std::move(store);
}

void StudioInspector::addRow(QWidget* row) {
    row->setParent(list_->parentWidget());
    // A row is never squeezed below its natural height: the list scrolls instead.
    QSizePolicy policy = row->sizePolicy();
    // Minimum takes the size hint as the lower bound and still lets the row grow. The horizontal
    // policy the row came with is kept.
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    row->setSizePolicy(policy);
    list_->addWidget(row);
}

// Goes through the layout in order and leaves out the closing stretch, which has no widget, and
// hidden rows. isHidden() is about the row itself, so rows are listed even while the window is not
// on screen.
QList<QWidget*> StudioInspector::rows() const {
    QList<QWidget*> shown;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && !w->isHidden())
            shown.append(w);
    return shown;
}

// Matches the object name, "section:" followed by the title, among direct children only, so a
// widget nested deeper in a row is not found. The title must be exact; "Camera" gives null when
// the recording has no camera.
QWidget* StudioInspector::section(const QString& title) const {
    // The list's widget, wherever it is shown (the snapshot scene takes it out of the scroll
    // area).
    return list_->parentWidget()->findChild<QWidget*>(QStringLiteral("section:") + title,
                                                      Qt::FindDirectChildrenOnly);
}

QWidget* StudioInspector::formatSection() {
    QVBoxLayout* rows = nullptr;
    QWidget* content = column(&rows);

    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    for (StudioFormat format : StudioFormats::allCases()) {
        auto* tile = new FormatTile(format, content);
        tile->setObjectName(QStringLiteral("format:") + toString(format));
        connect(tile, &QAbstractButton::clicked, this, [this, format] {
            // The tile of the format already chosen writes an equal project: nothing happens.
            InspectorRows::change(model_, [format](StudioSettings& s) { s.setFormat(format); });
        });
        // Each tile compares its own format with the project's, so choosing one deselects the
        // previous one without any code that clears it. A format changed elsewhere shows up the
        // same way.
        InspectorRows::follow(tile, model_, [this, tile] {
            tile->setSelected(model_.settings().format() == tile->format());
        });
        // Equal stretch factors share the row's width evenly among the tiles.
        tiles->addWidget(tile, 1, Qt::AlignVCenter);
        tiles_.append(tile);
    }
    rows->addLayout(tiles);

    PillSegmented* resolution = InspectorRows::picker(kResolutions, content);
    resolution->setObjectName(QStringLiteral("resolution"));
    // The option values in kResolutions are qint64, which is what toLongLong() reads back from the
    // picker's choice.
    InspectorRows::bind(
        resolution, model_, [](const StudioSettings& s) { return QVariant(s.resolution()); },
        [](StudioSettings& s, const QVariant& v) { s.setResolution(v.toLongLong()); });
    rows->addWidget(resolution);
    return InspectorRows::section(QStringLiteral("Format"), content);
}

QWidget* StudioInspector::zoomSection() {
    QVBoxLayout* rows = nullptr;
    QWidget* content = column(&rows);
    AccentSwitchStyle* enabled = InspectorRows::toggle(QStringLiteral("Zoom in on the action"));
    enabled->setObjectName(QStringLiteral("zoomEnabled"));
    InspectorRows::bind(
        enabled, model_, [](const StudioSettings& s) { return s.zoomEnabled(); },
        [](StudioSettings& s, bool on) { s.setZoomEnabled(on); });
    rows->addWidget(enabled);
    // The slider is not tied to the switch above: the default zoom can be set while zooming is
    // off.
    LabeledSlider* zoom =
        InspectorRows::sliderD(QStringLiteral("Default zoom"), 1.2, 3.0, "%.1f×", 1);
    zoom->setObjectName(QStringLiteral("defaultZoom"));
    InspectorRows::bind(
        zoom, model_, [](const StudioSettings& s) { return s.defaultZoom(); },
        [](StudioSettings& s, double v) { s.setDefaultZoom(v); });
    rows->addWidget(zoom);
    return InspectorRows::section(QStringLiteral("Zoom"), content);
}

QWidget* StudioInspector::motionSection() {
    QVBoxLayout* rows = nullptr;
    QWidget* content = column(&rows);
    // The project keeps the blur as a fraction from 0 to 1 and the label shows percent, hence the
    // factor 100: 0.35 reads as 35%.
    LabeledSlider* blur =
        InspectorRows::sliderD(QStringLiteral("Motion blur"), 0, 1, "%.0f%%", 100);
    blur->setObjectName(QStringLiteral("motionBlur"));
    InspectorRows::bind(
        blur, model_, [](const StudioSettings& s) { return s.motionBlur(); },
        [](StudioSettings& s, double v) { s.setMotionBlur(v); });
    rows->addWidget(blur);
    return InspectorRows::section(QStringLiteral("Motion"), content);
}

SecondaryButtonStyle* StudioInspector::saveLookRow() {
    auto* button = new SecondaryButtonStyle(QStringLiteral("Save Look as Default"), 30);
    button->setObjectName(QStringLiteral("saveLook"));
    button->setSymbol(QStringLiteral("star"));
    button->setToolTip(QStringLiteral(
        "New Studio recordings start with this format, background, cursor, and caption style"));
    connect(button, &QAbstractButton::clicked, this, &StudioInspector::saveLook);
    return button;
}

// Takes the look from the project as it is at the click; later edits do not change what was
// stored. A missing store counts as a failure.
void StudioInspector::saveLook() {
    // The message says what happened: only a stored look is the default from now on.
    if (lookStore_ && lookStore_(StudioLook(model_.settings())))
        HUD::show(QStringLiteral("Saved as default"),
                  QStringLiteral("New Studio recordings start with this look"),
                  QStringLiteral("star"), 1.6);
    else
        HUD::show(QStringLiteral("Couldn't save the look"),
                  QStringLiteral("New Studio recordings keep the look they had"),
                  QStringLiteral("exclamationmark.triangle.fill"), 2.5);
}

void StudioInspector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    // A hairline along the leading edge, and one over the footer.
    p.fillRect(QRect(0, 0, 1, height()), ControlPainting::white(0.06));
    // The footer is a direct child, so its y() is already in this widget's coordinates. The line
    // lies on the footer's own top row of pixels and shows only because the footer does not fill
    // its background.
    p.fillRect(QRect(0, footer_->y(), width(), 1), ControlPainting::white(0.06));
}
