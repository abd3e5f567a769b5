#pragma once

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

    // The same commands, each run only while `owner` is alive: afterwards every callback does
    // nothing and `drag` gives empty data. Missing callbacks also do nothing.
    static AnnotateActions guardedBy(QObject* owner, const AnnotateActions& actions);
};
