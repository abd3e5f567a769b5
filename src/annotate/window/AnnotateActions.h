#pragma once

#include "intelligence/SensitiveDetector.h"
#include "tools/ScreenColorSampler.h"

#include <QMimeData>
#include <QObject>
#include <functional>
#include <memory>

// The commands the annotation window hands to its toolbar, as callbacks.
struct AnnotateActions {
    std::function<void()> copy;
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> pin;
    std::function<void()> ocr;
    std::function<void()> applyCrop;
    std::function<void()> saveProject;
    // The data for dragging the image out of the window; never null.
    std::function<std::unique_ptr<QMimeData>()> drag;
    std::function<void()> focusCanvas;
    // "Revert to Original", offered only while `canRevertToOriginal` says so (an editor on a
    // library item whose original was kept).
    std::function<void()> revertToOriginal;
    std::function<bool()> canRevertToOriginal;
    // The on-device model's commands on the image as it would be exported, and whether they
    // may run now.
    std::function<void()> describe;
    std::function<void()> ask;
    std::function<void()> translateText;
    std::function<bool()> intelligenceAvailable;
    // What the redaction searches pictures with; it needs no owner and is handed on as it is.
    SensitiveDetector::Detector detect;
    // Where "Pick from Screen" takes its stills and input grab from; handed on as it is.
    ScreenColorSampler::Sources colorSources;

    // The same commands, each run only while `owner` is alive: afterwards every callback does
    // nothing, `drag` gives empty data and `canRevertToOriginal` and `intelligenceAvailable`
    // false. Missing callbacks also do nothing.
    static AnnotateActions guardedBy(QObject* owner, const AnnotateActions& actions);
};
