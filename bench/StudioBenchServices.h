#pragma once

// The Studio model's services for benches that time editing, drawing or copying: no
// transcription, voice clean-up or file panel.

#include "studio/IdleStudioServices.h"

using NoMedia = IdleMediaEngine;
using NoChooser = IdleFileChooser;
