#pragma once

#include "core/DisplayID.h"
#include "platform/capture/ScreenFrameSource.h"
#include "platform/media/AudioSource.h"
#include "recording/core/RecordingOptions.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <exception>
#include <memory>
#include <optional>

// What a screen recording is made from: the screen, system audio and the microphone, and
// the start and stop chimes. The application hands the recorder the real ones (X11 and
// PulseAudio); tests hand it fakes.
class CaptureSources {
public:
    virtual ~CaptureSources() = default;

    // The frame source settings and frame size of one recording: `displayID` is the capture
    // back end's id of the display, `rect` the area in that display's own top-left points
    // (none: the whole display), `includeWindowNumbers` our windows that must show.
    struct Screen {
        ScreenFrameSettings settings;
        QSize pixelSize;
    };
    // Call on the GUI thread (it reads the screens and our window list). Throws
    // CaptureError (displayNotFound, emptySelection) or UserError (no display).
    virtual Screen screen(DisplayID displayID, const std::optional<QRectF>& rect,
                          const QList<quint32>& includeWindowNumbers,
                          const RecordingOptions& options) = 0;

    // A new frame source for one segment. Throws UserError.
    virtual std::unique_ptr<ScreenFrameSource> frameSource(const ScreenFrameSettings& settings) = 0;
    // A new audio source. Throws UserError only when opened (AudioSource::start).
    virtual std::unique_ptr<AudioSource> audioSource(AudioSourceKind kind,
                                                     const std::optional<QString>& device) = 0;

    // The error a recording reports when its frame source stops by itself.
    virtual std::exception_ptr frameSourceError(FrameSourceFailure failure,
                                                const QString& message) = 0;

    // The chimes. Every sound the computer plays reaches the recording's system audio, so
    // the start chime plays (and ends) before capture begins and the stop chime after it
    // ended. May block for the chime's length: call from a worker.
    virtual void playStart() = 0;
    virtual void playStop() = 0;
};
