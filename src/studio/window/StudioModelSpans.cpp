// Span editing of StudioModel: adding, selecting, changing and deleting zooms, clip edits,
// effects and camera spans, the free gaps between clip edits and camera spans, and the
// automatic zooms on clicks.
#include "studio/window/StudioModel.h"

#include "design/HUD.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/SmartZoom.h"
#include "studio/model/ZoomSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// Gap search tolerance: a record ending or starting this close to the time still bounds it.
constexpr double kTouch = 0.0001;
// Lengths are compared with this slack, so that a gap of exactly the minimum is not refused
// for a rounding error of its end points.
constexpr double kSlack = 1e-9;

// A zoom, effect, clip edit or camera span gets its "Length" where there is room. Its "Shortest"
// is how far before the end of the room the start is held, so one added late is shorter. In a 10 s
// recording, a zoom added at 9.5 starts at 9 and ends at 10, not at 11.5.
constexpr double kZoomLength = 2.5;
constexpr double kZoomShortest = 1;
constexpr double kEffectLength = 3;
constexpr double kEffectShortest = 0.5;
constexpr double kCutLength = 1.5;
constexpr double kSpeedLength = 3;
constexpr double kClipShortest = 0.3;
constexpr double kCameraLength = 4;
constexpr double kCameraShortest = 1;
// An effect selected while the playhead is outside it is shown this far in.
constexpr double kEffectLookIn = 0.3;

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

// Stable, so records with equal starts keep their order in the list.
template <typename Record> void sortByStart(QList<Record>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.start < b.start; });
}

// One pass finds the latest end at or before `t` and the earliest start at or after it, so the
// records need not be sorted. With records 2–3 and 6–8, t = 4 and a duration of 10, the gap is
// 3–6. A record that spans `t` bounds neither side, so the add methods look for one with recordAt
// first.
template <typename Record>
StudioModel::Gap freeGap(const QList<Record>& records, const std::optional<QUuid>& excluding,
                         double t, double duration) {
    double lo = 0;
    double hi = duration;
    for (const Record& record : records) {
        // A record being moved or resized must not bound itself.
        if (excluding && record.id == *excluding)
            continue;
        if (lo <= record.end && record.end <= t + kTouch)
            lo = record.end;
        if (record.start >= t - kTouch)
            hi = std::min(hi, record.start);
    }
    // Within the tolerance, one record's end can lie just past the next one's start. The gap is
    // then empty at `lo`, never of negative length.
    return {lo, std::max(lo, hi)};
}

// The first record that holds `t` (start ≤ t < end).
template <typename Record> const Record* recordAt(const QList<Record>& records, double t) {
    for (const Record& record : records)
        if (record.start <= t && t < record.end)
            return &record;
    return nullptr;
}

// Changes the record in the caller's list, which is a copy of the settings' list, so nothing is
// stored until the caller hands it back. False means that no record has the id and `change` was
// not called.
template <typename Record>
bool updateFirst(QList<Record>& records, const QUuid& id,
                 const std::function<void(Record&)>& change) {
    for (Record& record : records) {
        if (record.id == id) {
            change(record);
            return true;
        }
    }
    return false;
}

} // namespace

// Selecting an effect also brings the playhead into it, so that it can be seen; the other kinds
// leave the playhead alone.
void StudioModel::select(const std::optional<Selection>& selection) {
    setSelection(selection);
    if (!selection || selection->kind != Selection::Kind::effect)
        return;
    for (const EffectSpan& effect : settings_.effects()) {
        if (effect.id != selection->id)
            continue;
        if (effect.start > currentTime_ || currentTime_ > effect.end) {
            // Half the length caps the step for short effects: one at 4–7 is shown at 4.3, one at
            // 4–4.4 at 4.2.
            const double into = std::min((effect.end - effect.start) * 0.5, kEffectLookIn);
            seek(std::max(0.0, std::min(duration(), effect.start + into)));
        }
        return;
    }
}

// Removes the record by id from a copy of the settings and stores that copy once. The selection is
// cleared even when its id matches no record.
void StudioModel::deleteSelected() {
    if (!selection_)
        return;
    const QUuid id = selection_->id;
    const auto hasId = [&id](const auto& record) { return record.id == id; };
    StudioSettings edited = settings_;
    switch (selection_->kind) {
    case Selection::Kind::zoom: {
        QList<ZoomSegment> list = edited.segments();
        list.removeIf(hasId);
        edited.setSegments(list);
        break;
    }
    case Selection::Kind::clip: {
        QList<ClipEdit> list = edited.clipEdits();
        list.removeIf(hasId);
        edited.setClipEdits(list);
        break;
    }
    case Selection::Kind::effect: {
        QList<EffectSpan> list = edited.effects();
        list.removeIf(hasId);
        edited.setEffects(list);
        break;
    }
    case Selection::Kind::camera: {
        QList<CameraSpan> list = edited.cameraSpans();
        list.removeIf(hasId);
        edited.setCameraSpans(list);
        break;
    }
    }
    setSettings(edited);
    setSelection(std::nullopt);
}

// Replaces the whole zoom list with one made from the clicks, so zooms placed by hand and loupes
// go too. Without a track it does nothing.
void StudioModel::autoZoom() {
    if (!track())
        return;
    const QList<ZoomSegment> made =
        SmartZoom::segments(track()->clicks, duration(), settings_.defaultZoom());
    const QString wand = QStringLiteral("wand.and.stars");
    if (made.isEmpty()) {
        HUD::show(QStringLiteral("No clicks to zoom on"),
                  QStringLiteral("Auto Zoom follows the clicks in your recording"),
                  QStringLiteral("cursorarrow.click"), 1.6);
        return;
    }
    const QList<ZoomSegment>& current = settings_.segments();
    // The equal sizes are checked first, so the loop can index both lists. Zooms are compared
    // pairwise in list order: starts of 2.000 and 2.004 count as the same, but any difference in
    // scale, or a loupe, causes a rebuild.
    bool same = settings_.zoomEnabled() && made.size() == current.size();
    for (qsizetype i = 0; same && i < made.size(); ++i)
        same = std::abs(made[i].start - current[i].start) < 0.01 &&
               std::abs(made[i].end - current[i].end) < 0.01 && made[i].scale == current[i].scale &&
               !current[i].isLoupe();
    if (same) {
        HUD::show(QStringLiteral("Zooms already follow your clicks"),
                  QStringLiteral("Change Default Zoom, then press Auto Zoom to resize them all"),
                  wand, 1.6);
        return;
    }
    // Read before the settings change, because the message below tells whether zooms had been off.
    const bool wasOn = settings_.zoomEnabled();
    StudioSettings edited = settings_;
    edited.setZoomEnabled(true);
    setSettings(edited);
    edited.setSegments(made);
    setSettings(edited);
    // The selected zoom may no longer be in the list.
    setSelection(std::nullopt);
    const qsizetype n = made.size();
    HUD::show(QStringLiteral("Zooming in on %1 %2")
                  .arg(n)
                  .arg(n == 1 ? QStringLiteral("moment") : QStringLiteral("moments")),
              wasOn ? QStringLiteral("Rebuilt from your clicks")
                    : QStringLiteral("Zooms were off; they're on now"),
              wand, 1.6);
}

// Zooms may overlap: unlike clip edits and camera spans, no gap is looked for.
void StudioModel::addSegment(double t) {
    const double d = duration();
    ZoomSegment segment;
    // The outer max wins when the recording is shorter than the minimum: at 0.6 s the zoom starts
    // at 0, not at -0.4, and ends at 0.6.
    segment.start = std::max(0.0, std::min(d - kZoomShortest, t));
    segment.end = std::min(segment.start + kZoomLength, d);
    segment.scale = settings_.defaultZoom();
    segment.follow = track() != nullptr;
    segment.focusX = 0.5;
    segment.focusY = 0.5;
    segment.loupe.reset();
    StudioSettings edited = settings_;
    QList<ZoomSegment> list = edited.segments();
    list.append(segment);
    if (!edited.setSegments(list))
        return; // a time that is not a number makes no segment
    setSettings(edited);
    sortByStart(list);
    edited.setSegments(list);
    setSettings(edited);
    // Selected by id, so the new position after sorting does not matter.
    select(Selection{Selection::Kind::zoom, segment.id});
}

// Effects may overlap as well, and the new one stays last in the list instead of being sorted by
// start.
void StudioModel::addEffect(EffectSpan::Kind kind, double t) {
    const double d = duration();
    EffectSpan effect;
    effect.kind = kind;
    effect.start = std::max(0.0, std::min(d - kEffectShortest, t));
    effect.end = std::min(effect.start + kEffectLength, d);
    effect.x = 0.3;
    effect.y = 0.35;
    effect.width = 0.4;
    effect.height = 0.3;
    effect.strength = kind == EffectSpan::Kind::highlight ? 0.55 : 0.6;
    StudioSettings edited = settings_;
    QList<EffectSpan> list = edited.effects();
    list.append(effect);
    if (!edited.setEffects(list))
        return;
    setSettings(edited);
    select(Selection{Selection::Kind::effect, effect.id});
}

// On an existing edit this only selects it, whatever its kind, so a cut is not turned into a speed
// change or the reverse.
void StudioModel::addClipEdit(ClipEdit::Kind kind, double t) {
    if (const ClipEdit* there = recordAt(settings_.clipEdits(), t)) {
        select(Selection{Selection::Kind::clip, there->id});
        return;
    }
    const Gap room = clipBounds(std::nullopt, t);
    const double length = kind == ClipEdit::Kind::cut ? kCutLength : kSpeedLength;
    ClipEdit edit;
    edit.kind = kind;
    // Near the end of the gap the start moves back to leave the minimum: in a gap of 2–5, t = 4.9
    // gives 4.7–5. In a gap of 2–2.2 the start stays at 2 and the length of 0.2 is refused below.
    edit.start = std::max(room.start, std::min(room.end - kClipShortest, t));
    edit.end = std::min(edit.start + length, room.end);
    edit.rate = 2.0;
    // Written as a negated comparison so that a length that is not a number is refused too.
    if (!(edit.end - edit.start >= kClipShortest - kSlack)) {
        HUD::show(QStringLiteral("No room here"),
                  QStringLiteral("Move the playhead away from other edits"), kWarning, 2.5);
        return;
    }
    StudioSettings edited = settings_;
    QList<ClipEdit> list = edited.clipEdits();
    list.append(edit);
    edited.setClipEdits(list);
    setSettings(edited);
    sortByStart(list);
    edited.setClipEdits(list);
    setSettings(edited);
    select(Selection{Selection::Kind::clip, edit.id});
}

void StudioModel::addCameraSpan(double t) {
    if (const CameraSpan* there = recordAt(settings_.cameraSpans(), t)) {
        select(Selection{Selection::Kind::camera, there->id});
        return;
    }
    const Gap room = cameraBounds(std::nullopt, t);
    CameraSpan span;
    span.start = std::max(room.start, std::min(room.end - kCameraShortest, t));
    span.end = std::min(span.start + kCameraLength, room.end);
    // The new span gets a layout other than the project's own, so that it makes a visible change.
    span.layout = settings_.cameraLayout() == CameraLayout::camera ? CameraLayout::overlay
                                                                   : CameraLayout::camera;
    if (!(span.end - span.start >= kCameraShortest - kSlack)) {
        HUD::show(QStringLiteral("No room here"),
                  QStringLiteral("Move the playhead away from other layout changes"), kWarning,
                  2.5);
        return;
    }
    StudioSettings edited = settings_;
    QList<CameraSpan> list = edited.cameraSpans();
    list.append(span);
    edited.setCameraSpans(list);
    setSettings(edited);
    sortByStart(list);
    edited.setCameraSpans(list);
    setSettings(edited);
    select(Selection{Selection::Kind::camera, span.id});
}

// Stores only if the id was found and setSegments accepted the changed list; otherwise the
// settings stay as they were. The list is not sorted again, so a zoom with a new start keeps its
// place in it.
void StudioModel::updateSegment(const QUuid& id, const std::function<void(ZoomSegment&)>& change) {
    QList<ZoomSegment> list = settings_.segments();
    StudioSettings edited = settings_;
    if (updateFirst(list, id, change) && edited.setSegments(list))
        setSettings(edited);
}

// Neighbours are not checked here; clipBounds tells how much room an edit has.
void StudioModel::updateClip(const QUuid& id, const std::function<void(ClipEdit&)>& change) {
    QList<ClipEdit> list = settings_.clipEdits();
    StudioSettings edited = settings_;
    if (updateFirst(list, id, change) && edited.setClipEdits(list))
        setSettings(edited);
}

void StudioModel::updateEffect(const QUuid& id, const std::function<void(EffectSpan&)>& change) {
    QList<EffectSpan> list = settings_.effects();
    StudioSettings edited = settings_;
    if (updateFirst(list, id, change) && edited.setEffects(list))
        setSettings(edited);
}

void StudioModel::updateCameraSpan(const QUuid& id,
                                   const std::function<void(CameraSpan&)>& change) {
    QList<CameraSpan> list = settings_.cameraSpans();
    StudioSettings edited = settings_;
    if (updateFirst(list, id, change) && edited.setCameraSpans(list))
        setSettings(edited);
}

// With an edit's own id excluded, this is the room it can move or grow in: for edits 1–2, 3–4 and
// 6–7, excluding the middle one around 3 gives 2–6.
StudioModel::Gap StudioModel::clipBounds(const std::optional<QUuid>& excluding,
                                         double around) const {
    return freeGap(settings_.clipEdits(), excluding, around, duration());
}

// Only camera spans bound each other here; clip edits at the same time do not matter.
StudioModel::Gap StudioModel::cameraBounds(const std::optional<QUuid>& excluding,
                                           double around) const {
    return freeGap(settings_.cameraSpans(), excluding, around, duration());
}
