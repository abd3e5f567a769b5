#pragma once

#include "studio/StudioActions.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class StudioModel;

// The right-hand column of the Studio window, 300 points wide: a scrolling list of sections
// that show and edit the open project (the selected span's panel, Format, Background, Zoom,
// Cursor, Camera with a camera recording, Captions, Audio, Motion and "Save Look as Default"),
// above a fixed export footer. Every control writes straight into the project through the
// model. Nothing is rebuilt for a change of value: each row follows the model's signals in
// place; only the selected span's panel is made anew, when the selection or its kind changes.
class StudioInspector : public QWidget {
    Q_OBJECT
public:
    StudioInspector(StudioModel& model, const StudioActions& actions, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return scroll_; }
    // The rows of the list that are shown, top to bottom.
    QList<QWidget*> rows() const;
    // The section titled `title` ("Format", "Cursor", …), or null.
    QWidget* section(const QString& title) const;
    QWidget* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void addRow(QWidget* row);
    QWidget* buildFooter();

    StudioModel& model_;
    StudioActions actions_;
    QScrollArea* scroll_;
    QVBoxLayout* list_;
    QWidget* footer_;
};
