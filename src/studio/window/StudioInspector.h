#pragma once

#include "studio/window/StudioActions.h"

#include <QList>
#include <QWidget>
#include <functional>

class FormatTile;
class QScrollArea;
class QVBoxLayout;
class SecondaryButtonStyle;
class SelectedSpanPanel;
class StudioExportFooter;
class StudioModel;
struct StudioLook;

// The right-hand column of the Studio window, 300 points wide: a scrolling list of sections
// that show and edit the open project (the selected span's panel, Format, Background, Zoom,
// Cursor, Camera with a camera recording, Captions, Audio, Motion and "Save Look as Default"),
// above a fixed export footer. Every control writes straight into the project through the
// model. Nothing is rebuilt for a change of value: each row follows the model's signals in
// place; only the selected span's panel is made anew, when the selection or its kind changes.
class StudioInspector : public QWidget {
    Q_OBJECT
public:
    // Keeps a look as the default of new projects; true when it was stored.
    using LookStore = std::function<bool(const StudioLook&)>;

    StudioInspector(StudioModel& model, const StudioActions& actions, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return scroll_; }
    // The rows of the list that are shown, top to bottom.
    QList<QWidget*> rows() const;
    // The section titled `title` ("Format", "Cursor", …), or null.
    QWidget* section(const QString& title) const;
    SelectedSpanPanel* panel() const { return panel_; }
    const QList<FormatTile*>& formatTiles() const { return tiles_; }
    SecondaryButtonStyle* saveLookButton() const { return saveLook_; }
    StudioExportFooter* footer() const { return footer_; }

    // Where "Save Look as Default" keeps the look: StudioLook::saveAsDefault into the model's
    // defaults unless replaced.
    void setLookStore(LookStore store);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void addRow(QWidget* row);
    QWidget* formatSection();
    QWidget* zoomSection();
    QWidget* motionSection();
    SecondaryButtonStyle* saveLookRow();
    void saveLook();

    StudioModel& model_;
    StudioActions actions_;
    QScrollArea* scroll_;
    QVBoxLayout* list_;
    SelectedSpanPanel* panel_;
    QList<FormatTile*> tiles_;
    SecondaryButtonStyle* saveLook_;
    StudioExportFooter* footer_;
    LookStore lookStore_;
};
