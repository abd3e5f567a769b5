#pragma once

#include <QWidget>

class StudioModel;

// The content of the inspector's "Camera" section; the inspector adds the title.
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioCameraSection : public QWidget {
public:
    explicit StudioCameraSection(StudioModel& model, QWidget* parent = nullptr);

private:
    StudioModel& model_;
};
