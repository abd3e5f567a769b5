/*
 * Holds the editor's export choices and display state, and announces each real change through one
 * changed signal. The signal doesn't say what changed, so listeners read the values again.
 */
#include "recording/editor/VideoEditorModel.h"

#include "core/Defaults.h"
#include "core/settings/RecordingPrefs.h"

#include <algorithm>
#include <limits>

namespace {
int clampedInt(qint64 value) {
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}
} // namespace

// Stored preferences are forced into range here only; the setters take values as given. A stored
// rate of 3 becomes 5, and a width of -20 becomes 0.
VideoEditorModel::VideoEditorModel(bool gif, const Defaults& defaults, QObject* parent)
    : QObject(parent)
    , gif_(gif)
    , gifFPS_(std::max(5, clampedInt(RecordingPrefs::gifFPS.value(defaults))))
    , gifWidth_(clampedInt(RecordingPrefs::gifMaxWidth.value(defaults))) {}

// The field is assigned before the signal, so a directly connected slot reads the new value.
template <typename T> void VideoEditorModel::set(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void VideoEditorModel::setGif(bool value) {
    set(gif_, value);
}
void VideoEditorModel::setQuality(MP4Quality value) {
    set(quality_, value);
}
void VideoEditorModel::setMute(bool value) {
    set(mute_, value);
}
void VideoEditorModel::setGifFPS(int value) {
    set(gifFPS_, value);
}
void VideoEditorModel::setGifWidth(int value) {
    set(gifWidth_, value);
}
void VideoEditorModel::setTrimText(const std::optional<QString>& value) {
    set(trimText_, value);
}
void VideoEditorModel::setExporting(bool value) {
    set(exporting_, value);
}
void VideoEditorModel::setProgress(const std::optional<double>& value) {
    set(progress_, value);
}
void VideoEditorModel::setInfoText(const QString& value) {
    set(infoText_, value);
}
void VideoEditorModel::setHasAudio(bool value) {
    set(hasAudio_, value);
}
