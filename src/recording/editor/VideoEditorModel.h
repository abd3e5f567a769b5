#pragma once

#include "export/MediaExport.h"

#include <QObject>
#include <QString>
#include <optional>

class Defaults;

// What the video editor's bar shows and the next export uses. The two GIF defaults are read
// once, when the model is made; the editor writes no settings, so choices last only as
// long as the window. Every setter emits changed() when the value changes. GUI thread.
class VideoEditorModel : public QObject {
    Q_OBJECT
public:
    // gifFPS = max(5, "gifFPS"), gifWidth = "gifMaxWidth" (0 = natural width).
    VideoEditorModel(bool gif, const Defaults& defaults, QObject* parent = nullptr);

    bool gif() const { return gif_; }
    MP4Quality quality() const { return quality_; }
    bool mute() const { return mute_; }
    int gifFPS() const { return gifFPS_; }
    int gifWidth() const { return gifWidth_; }
    const std::optional<QString>& trimText() const { return trimText_; }
    bool exporting() const { return exporting_; }
    const std::optional<double>& progress() const { return progress_; }
    const QString& infoText() const { return infoText_; }
    bool hasAudio() const { return hasAudio_; }

    void setGif(bool value);
    void setQuality(MP4Quality value);
    void setMute(bool value);
    void setGifFPS(int value);
    void setGifWidth(int value);
    void setTrimText(const std::optional<QString>& value);
    void setExporting(bool value);
    void setProgress(const std::optional<double>& value);
    void setInfoText(const QString& value);
    void setHasAudio(bool value);

Q_SIGNALS:
    void changed();

private:
    template <typename T> void set(T& field, const T& value);

    bool gif_;
    MP4Quality quality_ = MP4Quality::original;
    bool mute_ = false;
    int gifFPS_;
    int gifWidth_;
    std::optional<QString> trimText_;
    bool exporting_ = false;
    std::optional<double> progress_;
    QString infoText_;
    bool hasAudio_ = false;
};
