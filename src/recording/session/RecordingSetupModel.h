#pragma once

#include "core/settings/Setting.h"
#include "recording/core/RecordingChoices.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>

// The options of one setup bar. Every toggle starts from its user default and writes it back
// on every change (so the next bar opens the same), except Video/GIF, which starts from the
// kind of recording asked for. Nothing is written at creation. The callbacks are set by the
// recording session and the bar; each may be empty.
class RecordingSetupModel : public QObject {
    Q_OBJECT
public:
    enum class Toggle {
        gif,
        microphone,
        systemAudio,
        camera,
        cursor,
        clicks,
        keystrokes,
        studio,
        notes
    };

    // `size` (points) only gives the size text. The toggles' defaults are kept in `defaults`,
    // which must outlive the model.
    RecordingSetupModel(bool gif, QSizeF size, Defaults& defaults, QObject* parent = nullptr);

    bool value(Toggle toggle) const;
    // Stores the value and, when it changed, writes its default and calls the camera or
    // notes callback with it.
    void set(Toggle toggle, bool on);
    // The user default a toggle writes, and its key.
    static const Setting<bool>& setting(Toggle toggle);
    static QString key(Toggle toggle);

    bool gif() const { return value(Toggle::gif); }
    bool studio() const { return value(Toggle::studio); }

    QString sizeText() const { return sizeText_; }
    void setSizeText(const QString& text);
    bool canResize() const { return canResize_; }
    void setCanResize(bool canResize);

    // The toggles as the session uses them, the rules applied.
    RecordingChoices choices() const;
    // "1280 × 720": width and height truncated to whole points.
    static QString sizeText(QSizeF size);

    std::function<void(QSizeF)> onResize;
    std::function<void()> onStart;
    std::function<void()> onCancel;
    std::function<void(bool)> onCameraChange;
    std::function<void(bool)> onNotesChange;

Q_SIGNALS:
    // Any toggle, the size text or canResize changed.
    void changed();

private:
    Defaults& defaults_;
    bool values_[9] = {};
    QString sizeText_;
    bool canResize_ = false;
};
