#pragma once

#include "recording/core/CursorTrack.h"
#include "studio/model/StudioSettings.h"

#include <QWidget>
#include <memory>

class StudioModel;

// The Studio's views around a fixed sample project, without a recording, a player or a
// window, for the interface snapshots. In the mask scene the first area effect (a pixelate
// box) is selected with the playhead in it; in the speed scene (`selectSpeed`) the 4×
// speed-up is. Each scene is a widget that owns its sample model and is never shown; the
// model sees a camera through an empty placeholder camera file in a private temporary
// folder, removed with the scene. GUI thread.
namespace StudioSnapshot {

inline constexpr double kDuration = 40;

// The sample project: three zooms (the last a loupe), a trim from 1.2 to 38 s, a cut from 9
// to 12 s, a 4× speed-up from 14 to 20 s, a pixelate, a highlight and a hide-cursor effect,
// twelve captions, one transcript word, music and two camera layout changes. Every record
// gets a new id. Its edited movie runs 29.3 s.
StudioSettings sampleProject();
// A 1920 × 1080 pointer track with clicks at 4, 5.5, 22.4, 24 and 31 s, the pointer hidden
// in the recording.
std::shared_ptr<const CursorTrack> sampleTrack();

// The whole editor, 1280 × 820 points, over a new sample model.
std::unique_ptr<QWidget> view(bool selectSpeed);
// The inspector's sections (no scrolling, no footer), 300 points wide on the inspector's
// graphite, over a new sample model.
std::unique_ptr<QWidget> inspector(bool selectSpeed);
// The sample model a scene shows; null for any other widget.
StudioModel* modelOf(const QWidget* scene);

} // namespace StudioSnapshot
