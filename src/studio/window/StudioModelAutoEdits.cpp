// The automatic edits of StudioModel: cutting and restoring source ranges, and the three
// one-click edits (Remove Pauses, Remove Filler Words, Speed Up Typing).
#include "studio/window/StudioModel.h"

#include "design/HUD.h"
#include "studio/model/AutoEdit.h"

#include <QPointer>
#include <algorithm>

namespace {

// Cuts of this length or less are not made.
constexpr double kShortestCut = 0.05;
// Pieces of a split speed-up shorter than this are dropped.
constexpr double kShortestSpeedPiece = 0.3;
// Pieces of a restored cut shorter than this are dropped.
constexpr double kShortestCutPiece = 0.05;
// A cut counts as shortening the movie when it saves more than this.
constexpr double kShorter = 1e-6;

// With a transcript, removePauses hands these two to AutoEdit::pauses; without one it uses the
// kSilence pair on the voice activity instead.
constexpr double kPauseMinimum = 1.0;
constexpr double kPauseKeep = 0.25;
constexpr double kSilenceMinimum = 1.2;
constexpr double kSilenceKeep = 0.3;
// Added on both sides of a filler word, so one at 4.00–4.30 s is cut from 3.95 to 4.35.
constexpr double kFillerMargin = 0.05;
// The HUD text in speedUpTyping spells this rate out as "4×", so change both together.
constexpr double kTypingRate = 4;

const QString kDone = QStringLiteral("checkmark.circle");

// Stable, so edits with the same start keep their relative order.
void sortByStart(QList<ClipEdit>& edits) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const ClipEdit& a, const ClipEdit& b) { return a.start < b.start; });
}

// Kind and rate carry over. The id must be new because one edit can leave two pieces, and
// updateClip changes only the first record with a given id.
ClipEdit copyWithNewId(const ClipEdit& edit, double start, double end) {
    ClipEdit piece = edit;
    piece.id = QUuid::createUuid();
    piece.start = start;
    piece.end = end;
    return piece;
}

} // namespace

// With cuts at 2–4 and 5–8, addCut(3, 6) leaves a single cut at 2–8 under a new id. A speed-up at
// 0–10 cut from 4 to 9.8 keeps 0–4; its last 0.2 s is too short to stay.
void StudioModel::addCut(double from, double to) {
    // Written so that NaN survives both clamps and reaches the test below; swapping the arguments
    // of std::min would turn a NaN end into the duration.
    double lo = from < 0 ? 0 : from;
    double hi = std::min(to, duration());
    if (!(hi - lo > kShortestCut)) // also refuses times that are not numbers
        return;
    QList<ClipEdit> kept;
    for (const ClipEdit& edit : settings_.clipEdits()) {
        // Edits that merely touch the range are left alone, so adjoining cuts stay separate
        // records.
        if (edit.end <= lo || edit.start >= hi) {
            kept.append(edit);
        } else if (edit.kind == ClipEdit::Kind::speed) {
            if (edit.start < lo && lo - edit.start >= kShortestSpeedPiece)
                kept.append(copyWithNewId(edit, edit.start, lo));
            if (edit.end > hi && edit.end - hi >= kShortestSpeedPiece)
                kept.append(copyWithNewId(edit, hi, edit.end));
        } else {
            // Overlapping cuts become one; later edits are compared with the wider range.
            lo = std::min(lo, edit.start);
            hi = std::max(hi, edit.end);
        }
    }
    ClipEdit cut;
    cut.kind = ClipEdit::Kind::cut;
    cut.start = lo;
    cut.end = hi;
    cut.rate = 2;
    kept.append(cut);
    sortByStart(kept);
    StudioSettings edited = settings_;
    if (edited.setClipEdits(kept))
        setSettings(edited);
}

// Restoring 4–5 of a cut at 2–8 leaves cuts at 2–4 and 5–8, both with new ids. Speed-ups that
// addCut removed or shortened do not come back.
void StudioModel::restore(double from, double to) {
    QList<ClipEdit> kept;
    for (const ClipEdit& edit : settings_.clipEdits()) {
        if (edit.kind != ClipEdit::Kind::cut || !(from < edit.end && to > edit.start)) {
            kept.append(edit);
            continue;
        }
        if (from > edit.start && from - edit.start >= kShortestCutPiece)
            kept.append(copyWithNewId(edit, edit.start, from));
        if (to < edit.end && edit.end - to >= kShortestCutPiece)
            kept.append(copyWithNewId(edit, to, edit.end));
    }
    sortByStart(kept);
    StudioSettings edited = settings_;
    if (edited.setClipEdits(kept))
        setSettings(edited);
}

bool StudioModel::isCut(double t) const {
    for (const ClipEdit& edit : settings_.clipEdits())
        if (edit.kind == ClipEdit::Kind::cut && edit.start <= t && t <= edit.end)
            return true;
    // Unlike the ends of a cut, the trim points themselves belong to the movie. Without a trim end
    // it runs to the end of the recording.
    return t < settings_.trimStart() || t > settings_.trimEnd().value_or(duration());
}

// Relies on setSettings rebuilding the timeline at once, so the output duration can be compared
// around each cut. Savings are in output seconds: cutting 2 s that played at 4× saves 0.5 s.
int StudioModel::cutAll(const std::vector<std::pair<double, double>>& ranges, double* saved) {
    const double before = timeline_.outputDuration();
    int shortened = 0;
    for (const auto& [from, to] : ranges) {
        const double was = timeline_.outputDuration();
        addCut(from, to);
        // Only cuts that took something out of the movie count: run again, an edit finds
        // its earlier cuts and says there was nothing left to remove.
        if (timeline_.outputDuration() < was - kShorter)
            ++shortened;
    }
    *saved = before - timeline_.outputDuration();
    return shortened;
}

void StudioModel::report(int count, const QString& noun, double saved,
                         const QString& nothingFound) {
    if (count < 1) {
        HUD::show(nothingFound, kDone, 1.6);
        return;
    }
    HUD::show(
        QStringLiteral("Removed %1 %2").arg(count).arg(noun + (count == 1 ? "" : "s")),
        QString::asprintf("%.1fs shorter. Each is a cut on the Clip lane.", std::max(0.0, saved)),
        QStringLiteral("scissors"), 1.6);
}

void StudioModel::removePauses() {
    std::vector<std::pair<double, double>> ranges;
    // A transcript takes precedence; voice activity is consulted only when there are no words.
    if (!settings_.transcript().isEmpty()) {
        ranges = AutoEdit::pauses(settings_.transcript(), duration(), kPauseMinimum, kPauseKeep);
    } else if (!voice_) {
        HUD::show(QStringLiteral("Nothing to go on"),
                  QStringLiteral("This recording has no sound to find pauses in"),
                  QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        return;
    } else {
        // A silence at 10–12 s becomes a cut at 10.3–11.7, leaving 0.3 s of quiet on each side.
        for (const auto& [start, end] : voice_->silences(kSilenceMinimum)) {
            const double from = start + kSilenceKeep;
            const double to = end - kSilenceKeep;
            if (to - from > 0.2)
                ranges.emplace_back(from, to);
        }
    }
    double saved = 0;
    const int count = cutAll(ranges, &saved);
    report(count, QStringLiteral("pause"), saved, QStringLiteral("No long pauses found"));
}

void StudioModel::removeFillerWords() {
    if (settings_.transcript().isEmpty()) {
        // Transcribe first (storing the transcript only), then come back once it has words.
        QPointer<StudioModel> self(this);
        // This cannot loop: the callback runs only after a non-empty transcript was stored. If a
        // transcription is already running, transcribe returns at once and the callback is
        // dropped, so nothing gets cut.
        transcribe(false, false, [self] {
            if (self)
                self->removeFillerWords();
        });
        return;
    }
    std::vector<std::pair<double, double>> ranges;
    // Margins of neighbouring words may overlap; addCut merges them. Fillers at 4.00–4.30 and
    // 4.35–4.60 end as one cut at 3.95–4.65.
    for (const Captions::Word& word : settings_.transcript())
        if (AutoEdit::isFiller(word.text))
            ranges.emplace_back(word.start - kFillerMargin, word.end + kFillerMargin);
    const QString none = QStringLiteral("No filler words found");
    if (ranges.empty()) {
        HUD::show(none, QStringLiteral("Speech recognition often leaves them out already"), kDone,
                  1.6);
        return;
    }
    double saved = 0;
    const int count = cutAll(ranges, &saved);
    report(count, QStringLiteral("filler word"), saved, none);
}

std::vector<std::pair<double, double>> StudioModel::typingBursts() const {
    // A recording without a cursor track and a track without key times both give an empty list.
    const QList<double> keys = track() && track()->keys ? *track()->keys : QList<double>();
    return AutoEdit::typingBursts(keys, 1.0, 2.5, 8);
}

void StudioModel::speedUpTyping() {
    int added = 0;
    for (const auto& [start, end] : typingBursts()) {
        const QList<ClipEdit>& edits = settings_.clipEdits();
        // A burst that overlaps any edit is skipped whole, not split: with a cut at 12–13, typing
        // at 10–18 keeps its speed. This also stops a second run from stacking speed-ups on the
        // first run's.
        const bool taken = std::any_of(edits.begin(), edits.end(), [&](const ClipEdit& e) {
            return start < e.end && end > e.start;
        });
        if (taken)
            continue;
        ClipEdit speed;
        speed.kind = ClipEdit::Kind::speed;
        speed.start = start;
        speed.end = end;
        speed.rate = kTypingRate;
        QList<ClipEdit> list = edits;
        list.append(speed);
        StudioSettings edited = settings_;
        // A refused list leaves the project as it was, and the burst is not counted.
        if (!edited.setClipEdits(list))
            continue;
        setSettings(edited); // stored at once, so later bursts see it
        ++added;
    }
    // The loop appends at the end of the list, so the order is put right once here. When nothing
    // moved, the project written is equal and triggers no rebuild.
    QList<ClipEdit> sorted = settings_.clipEdits();
    sortByStart(sorted);
    StudioSettings edited = settings_;
    edited.setClipEdits(sorted);
    setSettings(edited);
    if (added > 0)
        HUD::show(QStringLiteral("Sped up %1 typing %2")
                      .arg(added)
                      .arg(added == 1 ? QStringLiteral("stretch") : QStringLiteral("stretches")),
                  QStringLiteral("4× on the Clip lane"), QStringLiteral("hare"), 1.6);
    else
        HUD::show(QStringLiteral("No typing to speed up"),
                  QStringLiteral("Long typing stretches are found from key presses while "
                                 "recording"),
                  QStringLiteral("keyboard"), 1.6);
}
