#pragma once

#include <QWidget>

class StudioModel;

// The content of the inspector's "Background" section; the inspector adds the title.
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioBackgroundSection : public QWidget {
public:
    explicit StudioBackgroundSection(StudioModel& model, QWidget* parent = nullptr);

private:
    StudioModel& model_;
};
