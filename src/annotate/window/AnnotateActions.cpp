/*
 * Copies a set of callbacks, wrapping most of them so that they do nothing once the owner object
 * is destroyed. The owner is tracked weakly and tested at each call, so the copy may outlive it
 * without keeping it alive.
 */
#include "annotate/window/AnnotateActions.h"

#include <QPointer>

namespace {

// The result is set even when `run` is empty, so testing the wrapper does not tell whether an
// action exists.
std::function<void()> guarded(const QPointer<QObject>& owner, const std::function<void()>& run) {
    return [owner, run] {
        if (owner && run)
            run();
    };
}

} // namespace

AnnotateActions AnnotateActions::guardedBy(QObject* owner, const AnnotateActions& actions) {
    const QPointer<QObject> weak(owner);
    AnnotateActions out;
    out.copy = guarded(weak, actions.copy);
    out.save = guarded(weak, actions.save);
    out.saveAs = guarded(weak, actions.saveAs);
    out.pin = guarded(weak, actions.pin);
    out.ocr = guarded(weak, actions.ocr);
    out.applyCrop = guarded(weak, actions.applyCrop);
    out.saveProject = guarded(weak, actions.saveProject);
    out.focusCanvas = guarded(weak, actions.focusCanvas);
    out.revertToOriginal = guarded(weak, actions.revertToOriginal);
    // Answers false when the owner is gone or no query was supplied.
    out.canRevertToOriginal = [weak, can = actions.canRevertToOriginal] {
        return weak && can && can();
    };
    out.describe = guarded(weak, actions.describe);
    out.ask = guarded(weak, actions.ask);
    out.translateText = guarded(weak, actions.translateText);
    out.intelligenceAvailable = [weak, available = actions.intelligenceAvailable] {
        return weak && available && available();
    };
    // These two are copied unwrapped: an empty one stays empty, and calling them does not consult
    // the owner.
    out.detect = actions.detect;
    out.colorSources = actions.colorSources;
    out.drag = [weak, drag = actions.drag]() -> std::unique_ptr<QMimeData> {
        std::unique_ptr<QMimeData> data;
        if (weak && drag)
            data = drag();
        // Callers get an empty object instead of null, even when `drag` itself returns null.
        return data ? std::move(data) : std::make_unique<QMimeData>();
    };
    return out;
}
