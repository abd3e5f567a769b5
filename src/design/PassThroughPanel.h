#pragma once

#include <QWidget>

// A see-through panel of ours that lies above everything and never takes part in input:
// clicks and the pointer pass through it to whatever is below, it never takes the focus,
// casts no shadow and stays where it is put (outside the window manager). Overlays of
// capture and recording (area borders, click rings) are built from it.
class PassThroughPanel : public QWidget {
public:
    explicit PassThroughPanel(QWidget* parent = nullptr);
};
