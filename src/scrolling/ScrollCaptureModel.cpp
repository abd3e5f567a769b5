/*
 * Setters store the value before emitting `changed`, so a slot reads the new one; except in
 * setPreview(), an equal value is dropped without a signal.
 */
#include "scrolling/ScrollCaptureModel.h"

void ScrollCaptureModel::setPhase(Phase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT changed();
}

void ScrollCaptureModel::setHorizontal(bool horizontal) {
    if (horizontal_ == horizontal)
        return;
    horizontal_ = horizontal;
    Q_EMIT changed();
}

void ScrollCaptureModel::setLengthText(const QString& text) {
    if (lengthText_ == text)
        return;
    lengthText_ = text;
    Q_EMIT changed();
}

void ScrollCaptureModel::setStatus(const QString& text) {
    if (status_ == text)
        return;
    status_ = text;
    Q_EMIT changed();
}

void ScrollCaptureModel::setWarning(const std::optional<QString>& text) {
    if (warning_ == text)
        return;
    warning_ = text;
    Q_EMIT changed();
}

// Emits on each call: comparing two images could mean going through all their pixels.
void ScrollCaptureModel::setPreview(const QImage& preview) {
    preview_ = preview;
    Q_EMIT changed();
}
