#pragma once

#include "studio/StudioFramePlan.h"

#include <memory>

// Puts the Studio's composition and rendering together: the frame plan that the preview
// player and the export share, and (later in this file) the export of the edited movie.
namespace StudioExport {

// The frame plan of a built composition drawn by `renderer`: the renderer's canvas and
// frame rate; the camera track only when the renderer draws a camera and the composition
// has one; a person segmenter only for such a camera drawn without its background.
StudioFramePlan composition(std::shared_ptr<const StudioComposer::Result> result,
                            std::shared_ptr<const StudioRenderer> renderer);

} // namespace StudioExport
