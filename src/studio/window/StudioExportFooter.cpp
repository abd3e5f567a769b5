/*
 * Builds the picker and the button row once, then keeps them in step with the model. A choice in
 * the picker is split into two flags, the model's GIF switch and the project's HEVC setting, and
 * showKind() joins them again into one selection whenever either changes. Clicks on the buttons
 * only call the matching callback in the actions. showExporting() derives the row's enabled state,
 * the spinner and the title from the model, so no state of a running export is kept here.
 */
#include "studio/window/StudioExportFooter.h"

#include "design/DS.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr qreal kButtonHeight = 34;

// These numbers are the picker's option values: they go in with the labels and come back through
// selectionChanged. They are never stored; the model keeps two booleans instead.
enum ExportKind { mp4 = 0, hevc = 1, gif = 2 };
} // namespace

StudioExportFooter::StudioExportFooter(StudioModel& model, StudioActions actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions)) {
    setObjectName(QStringLiteral("footer"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(10);

    kind_ = InspectorRows::picker({{mp4, QStringLiteral("MP4")},
                                   {hevc, QStringLiteral("HEVC")},
                                   {gif, QStringLiteral("GIF")}},
                                  this);
    kind_->setObjectName(QStringLiteral("exportKind"));
    connect(kind_, &PillSegmented::selectionChanged, this, [this](const QVariant& value) {
        // Read before the model is touched: setExportGIF() emits at once and runs showKind(),
        // which can move the picker to the old codec before the new one is written.
        const int choice = value.toInt();
        model_.setExportGIF(choice == gif);
        // GIF writes false here too, so going from HEVC to GIF also clears the project's HEVC
        // setting.
        InspectorRows::change(model_, [choice](StudioSettings& s) { s.setHevc(choice == hevc); });
        // An equal project writes nothing and tells nobody: show the choice anyway.
        showKind();
    });
    InspectorRows::follow(kind_, model_, [this] { showKind(); });
    // The GIF switch is not part of the project: changing it emits exportGIFChanged and no
    // settingsChanged, so it needs its own connection.
    connect(&model_, &StudioModel::exportGIFChanged, kind_, [this] { showKind(); });
    rows->addWidget(kind_);

    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("exportButtons"));
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    copy_ = new SecondaryButtonStyle(QStringLiteral("Copy"), kButtonHeight, buttons_);
    copy_->setObjectName(QStringLiteral("copy"));
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        // An action that was left unset makes the click do nothing.
        if (actions_.copy)
            actions_.copy();
    });
    row->addWidget(copy_);

    saveAs_ = new SecondaryButtonStyle(QString(), kButtonHeight, buttons_);
    saveAs_->setObjectName(QStringLiteral("saveAs"));
    saveAs_->setSymbol(QStringLiteral("folder"));
    saveAs_->setToolTip(QStringLiteral("Save As…"));
    saveAs_->setAccessibleName(QStringLiteral("Save As…"));
    connect(saveAs_, &QAbstractButton::clicked, this, [this] {
        if (actions_.saveAs)
            actions_.saveAs();
    });
    row->addWidget(saveAs_);

    export_ = new PrimaryButtonStyle(QString(), kButtonHeight, false, false, buttons_);
    export_->setObjectName(QStringLiteral("export"));
    export_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_ = new ProgressSpinner(Qt::white, 14);
    spinner_->setObjectName(QStringLiteral("spinner"));
    export_->setLeadingWidget(spinner_);
    connect(export_, &QAbstractButton::clicked, this, [this] {
        if (actions_.exportMovie)
            actions_.exportMovie();
    });
    row->addWidget(export_, 1);
    rows->addWidget(buttons_);

    InspectorRows::follow(export_, model_, [this] { showExporting(); });
    // busyChanged also fires for captioning and voice cleaning, so the slot asks for exporting()
    // rather than taking the signal as the start of an export.
    connect(&model_, &StudioModel::busyChanged, this, &StudioExportFooter::showExporting);
}

QString StudioExportFooter::exportTitle(qint64 resolution) {
    return resolution == 2160 ? QStringLiteral("Export 4K")
                              : QStringLiteral("Export %1p").arg(resolution);
}

QString StudioExportFooter::exportTitle() const {
    return export_->text();
}

void StudioExportFooter::showKind() {
    // GIF wins over the codec: with both flags set the picker shows GIF.
    kind_->setSelection(model_.exportGIF() ? gif : model_.settings().hevc() ? hevc : mp4);
}

void StudioExportFooter::showExporting() {
    const bool exporting = model_.exporting();
    buttons_->setEnabled(!exporting);
    spinner_->setVisible(exporting);
    export_->updateGeometry();
    const QString title =
        exporting ? QStringLiteral("Exporting…") : exportTitle(model_.settings().resolution());
    export_->setText(title);
    export_->setAccessibleName(title);
}
