/*
 * Hands the snapshot scene's sample project and cursor track to tests, with the music path cleared
 * from the project.
 */
#include "StudioSampleEdits.h"

#include "studio/window/StudioSnapshot.h"

namespace StudioSampleEdits {

StudioSettings project() {
    StudioSettings s = StudioSnapshot::sampleProject();
    s.setMusicPath(std::nullopt);
    return s;
}

std::shared_ptr<const CursorTrack> track() {
    return StudioSnapshot::sampleTrack();
}

} // namespace StudioSampleEdits
