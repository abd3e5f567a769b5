#pragma once

#include <QWidget>

class StudioModel;

// The content of the inspector's "Captions" section; the inspector adds the title.
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioCaptionsSection : public QWidget {
public:
    explicit StudioCaptionsSection(StudioModel& model, QWidget* parent = nullptr);

private:
    StudioModel& model_;
};
