#pragma once

// The Studio model's services for benches that time editing, drawing or copying: no
// transcription, voice clean-up or file panel.

#include "studio/model/CaptionCue.h"
#include "studio/window/IdleStudioServices.h"

#include <QList>

using NoMedia = IdleMediaEngine;
using NoChooser = IdleFileChooser;

// `count` captions of `text`, evenly spread over `seconds`, each `length` seconds long.
inline QList<CaptionCue> evenCaptions(int count, double seconds, double length,
                                      const QString& text) {
    QList<CaptionCue> cues;
    for (int i = 0; i < count; ++i) {
        CaptionCue cue;
        cue.start = i * seconds / count;
        cue.end = cue.start + length;
        cue.text = text;
        cues << cue;
    }
    return cues;
}
