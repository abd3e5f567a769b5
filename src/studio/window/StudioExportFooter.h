#pragma once

#include "studio/window/StudioActions.h"

#include <QWidget>

class PillSegmented;
class PrimaryButtonStyle;
class ProgressSpinner;
class SecondaryButtonStyle;
class StudioModel;

// The inspector's fixed footer: the export-kind picker (MP4, HEVC, GIF) over a row of Copy,
// the Save As… folder button and the export button ("Export 1080p", "Export 4K"). While an
// export runs the row does not react and the export button shows a spinner and
// "Exporting…"; the picker still writes.
class StudioExportFooter : public QWidget {
public:
    StudioExportFooter(StudioModel& model, StudioActions actions, QWidget* parent = nullptr);

    PillSegmented* kindPicker() const { return kind_; }
    QWidget* buttonRow() const { return buttons_; }
    SecondaryButtonStyle* copyButton() const { return copy_; }
    SecondaryButtonStyle* saveAsButton() const { return saveAs_; }
    PrimaryButtonStyle* exportButton() const { return export_; }
    ProgressSpinner* spinner() const { return spinner_; }
    // The export button's text as shown.
    QString exportTitle() const;

    // "Export 4K" for 2160, else "Export <resolution>p".
    static QString exportTitle(qint64 resolution);

private:
    void showKind();
    void showExporting();

    StudioModel& model_;
    StudioActions actions_;
    PillSegmented* kind_;
    QWidget* buttons_;
    SecondaryButtonStyle* copy_;
    SecondaryButtonStyle* saveAs_;
    PrimaryButtonStyle* export_;
    ProgressSpinner* spinner_;
};
