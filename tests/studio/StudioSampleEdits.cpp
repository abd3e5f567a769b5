#include "StudioSampleEdits.h"

#include "StudioSpans.h"

#include "studio/CameraSpan.h"
#include "studio/CaptionCue.h"
#include "studio/CaptionWord.h"
#include "studio/ClipEdit.h"
#include "studio/EffectSpan.h"
#include "studio/ZoomSegment.h"

namespace StudioSampleEdits {

StudioSettings project() {
    using namespace StudioSpans;
    StudioSettings s;
    s.setSegments({zoom(3, 7.5, 2), zoom(21, 26, 1.8), zoom(31, 35, 2.2, true)});
    s.setTrimStart(1.2);
    s.setTrimEnd(38);
    s.setClipEdits({clip(9, 12, ClipEdit::Kind::cut, 2), clip(14, 20, ClipEdit::Kind::speed, 4)});
    s.setEffects({effect(4, 10, EffectSpan::Kind::pixelate, QRectF(0.08, 0.12, 0.3, 0.12)),
                  effect(22, 28, EffectSpan::Kind::highlight, QRectF(0.3, 0.35, 0.4, 0.3)),
                  effect(30, 33, EffectSpan::Kind::hideCursor, QRectF(0.3, 0.35, 0.4, 0.3))});
    QList<CaptionCue> cues;
    for (int k = 1; k <= 12; ++k) {
        CaptionCue cue;
        cue.start = 3 * (k - 1) + 0.4;
        cue.end = 3 * (k - 1) + 2.6;
        cue.text = QStringLiteral("Caption %1").arg(k);
        cues.append(cue);
    }
    s.setCaptions(cues);
    s.setTranscript({Captions::Word{QStringLiteral("Hello"), 1.0, 1.4}});
    s.setHideIdleCursor(true);
    s.setCameraSpans({camera(14, 19, CameraLayout::side), camera(29, 34, CameraLayout::camera)});
    return s;
}

std::shared_ptr<const CursorTrack> track() {
    auto t = std::make_shared<CursorTrack>();
    t->region = QRectF(0, 0, 1920, 1080);
    t->samples = {{0, 0.5, 0.5}, {40, 0.6, 0.4}};
    for (const double at : {4.0, 5.5, 22.4, 24.0, 31.0})
        t->clicks.append({at, 0.5, 0.5});
    t->cursorHidden = true;
    return t;
}

} // namespace StudioSampleEdits
