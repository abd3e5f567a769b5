#pragma once

#include <QWidget>

class StudioModel;

// The content of the inspector's "Cursor" section; the inspector adds the title.
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioCursorSection : public QWidget {
public:
    explicit StudioCursorSection(StudioModel& model, QWidget* parent = nullptr);

private:
    StudioModel& model_;
};
