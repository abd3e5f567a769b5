#pragma once

#include "studio/window/StudioActions.h"

#include <QWidget>

class EffectAreaEditor;
class StudioInspector;
class StudioModel;
class StudioPlayerView;
class StudioTimeline;
class StudioTransport;

// The content of a Studio window: on the left the editor column (the preview with a 20-point
// dark margin around the player's picture and the effect-area editor over it, the transport bar, a
// divider and the timeline, 180 points high with a camera recording and 150 without), then a
// divider and the inspector, 300 points wide; the editor column takes the rest.
class StudioRootView : public QWidget {
    Q_OBJECT
public:
    // The inspector's width, in points.
    static constexpr int kInspectorWidth = 300;
    static constexpr int kPreviewMargin = 20;

    // `player` is the controller's view; the root view places it and never makes another.
    StudioRootView(StudioModel& model, const StudioActions& actions, StudioPlayerView* player,
                   QWidget* parent = nullptr);

    QWidget* preview() const { return preview_; }
    StudioPlayerView* player() const { return player_; }
    EffectAreaEditor* effectAreaEditor() const { return effectArea_; }
    StudioTransport* transport() const { return transport_; }
    StudioTimeline* timeline() const { return timeline_; }
    StudioInspector* inspector() const { return inspector_; }

private:
    QWidget* preview_;
    StudioPlayerView* player_;
    EffectAreaEditor* effectArea_;
    StudioTransport* transport_;
    StudioTimeline* timeline_;
    StudioInspector* inspector_;
};
