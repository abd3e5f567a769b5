#pragma once

#include "studio/render/StudioComposer.h"

#include <QSize>
#include <memory>
#include <optional>

class PersonSegmenter;
class StudioFrameSource;
class StudioRenderer;

// What the preview player and the export share: the edited movie's canvas, its frame
// times, and the parts every frame source is made of (the composition's tracks, the
// renderer that draws, the segmenter that masks the camera). Immutable and shared between
// threads; each thread makes its own frame source from it.
struct StudioFramePlan {
    std::shared_ptr<const StudioComposer::Result> composition;
    std::shared_ptr<const StudioRenderer> renderer;
    QSize canvas;
    int fps = 30;
    int screenTrackID = 0;
    // The camera track drawn, none when the renderer has no camera or the composition none.
    std::optional<int> cameraTrackID;
    // Only when the camera is drawn without its background.
    std::shared_ptr<const PersonSegmenter> segmenter;

    // Frames in the edited movie: its duration in whole frames, rounded to the nearest so a
    // 4 s movie at 30 fps has 120 and a frame's worth of rounding error adds none.
    int64_t frameCount() const;
    // The output time of frame `index`: index / fps seconds.
    double frameSeconds(int64_t index) const { return double(index) / fps; }
    // The frame shown at output time `seconds`: the one whose time it lies in (rounded down,
    // a microsecond's error forgiven), within the movie; -1 for a movie without frames.
    int64_t frameAt(double seconds) const;

    // A frame source of this plan, for one thread.
    std::unique_ptr<StudioFrameSource> makeSource() const;
};
