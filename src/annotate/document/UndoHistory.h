#pragma once

#include "annotate/document/AnnotateDocumentState.h"

#include <QList>
#include <optional>

// The undo and redo stacks of a document. The undo stack keeps at most 200 states and, beyond
// the current document's own bitmaps, at most 512 MB of bitmaps: one raster edit
// holds a whole image, so a count alone does not bound memory. The newest step is always
// kept. Main thread only.
class UndoHistory {
public:
    static constexpr int defaultMaxSteps = 200;
    static constexpr qint64 defaultMaxBytes = qint64(512) * 1024 * 1024;

    explicit UndoHistory(int maxSteps = defaultMaxSteps, qint64 maxBytes = defaultMaxBytes)
        : maxSteps_(maxSteps)
        , maxBytes_(maxBytes) {}

    // A new step: `state` goes on top of the undo stack, the oldest steps go past the bounds,
    // and the redo stack empties. `current` is the document after the step, whose bitmaps
    // are not counted.
    void checkpoint(AnnotateDocumentState state, const AnnotateDocumentState& current);

    // The state to go back to, with `current` kept for redo; none when the stack is empty.
    std::optional<AnnotateDocumentState> undo(AnnotateDocumentState current);
    std::optional<AnnotateDocumentState> redo(AnnotateDocumentState current);

    const AnnotateDocumentState* newestUndo() const;
    void dropNewestUndo();

    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }
    int undoCount() const { return int(undo_.size()); }
    int redoCount() const { return int(redo_.size()); }
    // Bytes of the undo stack's bitmaps that `current` does not share.
    qint64 heldBytes(const AnnotateDocumentState& current) const;

    // Applies the bounds again after the document changed its bitmaps (a raster edit's new
    // base leaves the old one held by the history alone).
    void trim(const AnnotateDocumentState& current);

private:
    int maxSteps_;
    qint64 maxBytes_;
    QList<AnnotateDocumentState> undo_; // oldest first
    QList<AnnotateDocumentState> redo_; // newest undone last
};
