/*
 * Assembles the frame plan from a built composition and its renderer. Both are dereferenced at
 * once, so neither may be null.
 */
#include "studio/StudioExport.h"

#include "studio/PersonSegmenter.h"
#include "studio/StudioRenderer.h"

namespace StudioExport {

StudioFramePlan composition(std::shared_ptr<const StudioComposer::Result> result,
                            std::shared_ptr<const StudioRenderer> renderer) {
    StudioFramePlan plan;
    plan.canvas = renderer->canvas();
    plan.fps = renderer->fps();
    plan.screenTrackID = result->screenTrackID;
    if (renderer->hasCamera() && result->cameraTrackID)
        plan.cameraTrackID = result->cameraTrackID;
    // This tests the plan's track, set just above, so a camera that is not drawn gets no
    // segmenter.
    if (plan.cameraTrackID && renderer->settings().cameraRemoveBackground())
        plan.segmenter = std::make_shared<const PersonSegmenter>();
    // The moves come last because the lines above still read both pointers.
    plan.composition = std::move(result);
    plan.renderer = std::move(renderer);
    return plan;
}

} // namespace StudioExport
