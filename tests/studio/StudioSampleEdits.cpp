#include "StudioSampleEdits.h"

#include "studio/CameraSpan.h"
#include "studio/CaptionCue.h"
#include "studio/CaptionWord.h"
#include "studio/ClipEdit.h"
#include "studio/EffectSpan.h"
#include "studio/ZoomSegment.h"

namespace StudioSampleEdits {

StudioSettings project() {
    StudioSettings s;
    const auto zoom = [](double start, double end, double scale, std::optional<bool> loupe) {
        ZoomSegment z;
        z.start = start;
        z.end = end;
        z.scale = scale;
        z.follow = true;
        z.focusX = 0.5;
        z.focusY = 0.5;
        z.loupe = loupe;
        return z;
    };
    s.setSegments(
        {zoom(3, 7.5, 2, std::nullopt), zoom(21, 26, 1.8, std::nullopt), zoom(31, 35, 2.2, true)});
    s.setTrimStart(1.2);
    s.setTrimEnd(38);
    ClipEdit cut;
    cut.kind = ClipEdit::Kind::cut;
    cut.start = 9;
    cut.end = 12;
    cut.rate = 2;
    ClipEdit speed;
    speed.kind = ClipEdit::Kind::speed;
    speed.start = 14;
    speed.end = 20;
    speed.rate = 4;
    s.setClipEdits({cut, speed});
    const auto effect = [](EffectSpan::Kind kind, double start, double end, QRectF area) {
        EffectSpan e;
        e.kind = kind;
        e.start = start;
        e.end = end;
        e.x = area.x();
        e.y = area.y();
        e.width = area.width();
        e.height = area.height();
        e.strength = 0.6;
        return e;
    };
    s.setEffects({effect(EffectSpan::Kind::pixelate, 4, 10, QRectF(0.08, 0.12, 0.3, 0.12)),
                  effect(EffectSpan::Kind::highlight, 22, 28, QRectF(0.3, 0.35, 0.4, 0.3)),
                  effect(EffectSpan::Kind::hideCursor, 30, 33, QRectF(0.3, 0.35, 0.4, 0.3))});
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
    CameraSpan side;
    side.start = 14;
    side.end = 19;
    side.layout = CameraLayout::side;
    CameraSpan full;
    full.start = 29;
    full.end = 34;
    full.layout = CameraLayout::camera;
    s.setCameraSpans({side, full});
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
