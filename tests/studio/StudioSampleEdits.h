#pragma once

#include "recording/core/CursorTrack.h"
#include "studio/model/StudioSettings.h"

#include <memory>

// The sample project of the Studio's picture scenes: a 40-second recording with three zooms
// (the last a loupe), a trim from 1.2 to 38, a cut from 9 to 12, a 4× speed-up from 14 to
// 20, three effects, twelve captions, one transcript word and two camera layout changes.
// Its edited movie runs 29.3 seconds; output 4.8 s is source 6 s, output 10.3 s source 16 s.
namespace StudioSampleEdits {
inline constexpr double kDuration = 40; // the snapshot scene's sample recording
// The project without its music file, which a composition build would look for.
StudioSettings project();
// Clicks at 4, 5.5, 22.4, 24 and 31 s, the pointer hidden in the recording.
std::shared_ptr<const CursorTrack> track();
} // namespace StudioSampleEdits
