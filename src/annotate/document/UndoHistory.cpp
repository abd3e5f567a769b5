#include "annotate/document/UndoHistory.h"

#include <QHash>
#include <QSet>

namespace {

// Every bitmap a state holds, by identity: its base and its image layers.
template <typename Visit> void forEachBitmap(const AnnotateDocumentState& state, Visit visit) {
    visit(state.base.image);
    for (const Annotation& a : state.annotations)
        if (a.hasImage())
            visit(a.image);
}

struct Held {
    int references = 0;
    qint64 bytes = 0;
};

} // namespace

void UndoHistory::checkpoint(AnnotateDocumentState state, const AnnotateDocumentState& current) {
    undo_.append(std::move(state));
    redo_.clear();
    trim(current);
}

std::optional<AnnotateDocumentState> UndoHistory::undo(AnnotateDocumentState current) {
    if (undo_.isEmpty())
        return std::nullopt;
    AnnotateDocumentState state = undo_.takeLast();
    redo_.append(std::move(current));
    return state;
}

std::optional<AnnotateDocumentState> UndoHistory::redo(AnnotateDocumentState current) {
    if (redo_.isEmpty())
        return std::nullopt;
    AnnotateDocumentState state = redo_.takeLast();
    undo_.append(std::move(current));
    return state;
}

const AnnotateDocumentState* UndoHistory::newestUndo() const {
    return undo_.isEmpty() ? nullptr : &undo_.last();
}

void UndoHistory::dropNewestUndo() {
    if (!undo_.isEmpty())
        undo_.removeLast();
}

// Each bitmap of the undo stack that `current` does not share, with the number of times the
// stack refers to it.
static QHash<qint64, Held> tally(const QList<AnnotateDocumentState>& states,
                                 const AnnotateDocumentState& current, qint64* total) {
    QSet<qint64> shared;
    forEachBitmap(current, [&](const QImage& image) { shared.insert(image.cacheKey()); });
    QHash<qint64, Held> held;
    *total = 0;
    for (const AnnotateDocumentState& state : states)
        forEachBitmap(state, [&](const QImage& image) {
            if (image.isNull() || shared.contains(image.cacheKey()))
                return;
            Held& h = held[image.cacheKey()];
            if (h.references++ == 0) {
                h.bytes = image.sizeInBytes();
                *total += h.bytes;
            }
        });
    return held;
}

qint64 UndoHistory::heldBytes(const AnnotateDocumentState& current) const {
    qint64 total = 0;
    tally(undo_, current, &total);
    return total;
}

void UndoHistory::trim(const AnnotateDocumentState& current) {
    while (undo_.size() > maxSteps_)
        undo_.removeFirst();
    // Each bitmap counts once, however many steps share it; the oldest steps go while the
    // bitmaps only the history holds pass the byte bound.
    qint64 total = 0;
    QHash<qint64, Held> held = tally(undo_, current, &total);
    while (total > maxBytes_ && undo_.size() > 1) {
        forEachBitmap(undo_.first(), [&](const QImage& image) {
            auto it = held.find(image.cacheKey());
            if (it != held.end() && --it->references == 0)
                total -= it->bytes;
        });
        undo_.removeFirst();
    }
}
