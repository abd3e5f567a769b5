#pragma once

#include <QWidget>

class StudioModel;

// The content of the inspector's "Audio" section; the inspector adds the title.
// Its controls are bound to the open project (InspectorRows) and update in place.
class StudioAudioSection : public QWidget {
public:
    explicit StudioAudioSection(StudioModel& model, QWidget* parent = nullptr);

private:
    StudioModel& model_;
};
