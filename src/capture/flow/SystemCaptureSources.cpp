/*
 * Supplies a recording with its screen settings, frame and audio sources, error values and chimes.
 * screen() checks that the display can be read and resolves the requested area into settings,
 * which frameSource() accepts to create the source. Chimes and their wait depend on the user
 * defaults, read each time one is due.
 */
#include "capture/flow/SystemCaptureSources.h"

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureService.h"
#include "capture/core/RecordingArea.h"
#include "capture/core/Sound.h"
#include "core/UserError.h"
#include "core/settings/CapturePrefs.h"
#include "platform/capture/ScreenSource.h"
#include "platform/display/DisplayConnection.h"

#include <QThread>

namespace {
// The bundled chimes last 0.16 s; a little more lets the sound server play them out.
constexpr int chimeMilliseconds = 250;
} // namespace

SystemCaptureSources::SystemCaptureSources(const CaptureService& capture, Player sounds,
                                           const Defaults& settings)
    : capture_(capture)
    , sounds_(std::move(sounds))
    , settings_(settings) {}

CaptureSources::Screen SystemCaptureSources::screen(DisplayID displayID,
                                                    const std::optional<QRectF>& rect,
                                                    const QList<quint32>& includeWindowNumbers,
                                                    const RecordingOptions& options) {
    // Asked first because a connection problem brings its own explanation; the check after it has
    // only a general message.
    if (const auto problem = DisplayConnection::problem())
        throw UserError(*problem);
    if (!capture_.hasScreenSource())
        throw UserError(QStringLiteral("The screen could not be read."));
    const QList<DisplayInfo> displays = capture_.displays();
    // Stays 1 if `displayID` is not among the displays; the unknown id is left to
    // RecordingArea::resolve.
    double scale = 1;
    for (const DisplayInfo& display : displays)
        if (display.id == displayID)
            scale = CaptureService::scaleOf(display);
    const RecordingArea area =
        RecordingArea::resolve(displays, displayID, rect, scale, options.retina);

    Screen screen;
    screen.settings.displayID = displayID;
    screen.settings.area = area.grab;
    screen.settings.fps = options.fps;
    screen.settings.showCursor = options.showCursor;
    // Our own windows come first, then the requested ones, and a number already taken is skipped:
    // 5, 7 joined with 7, 9 gives 5, 7, 9.
    QList<quint32> included = capture_.includedOwnWindowNumbers() + includeWindowNumbers;
    for (quint32 number : included)
        if (!screen.settings.includedWindows.contains(number))
            screen.settings.includedWindows.append(number);
    screen.pixelSize = area.pixelSize;
    return screen;
}

std::unique_ptr<ScreenFrameSource>
SystemCaptureSources::frameSource(const ScreenFrameSettings& settings) {
    return ScreenFrameSource::create(settings);
}

std::unique_ptr<AudioSource>
SystemCaptureSources::audioSource(AudioSourceKind kind, const std::optional<QString>& device) {
    return AudioSource::create(kind, device);
}

// Returns the error instead of throwing it. A lost display becomes the same typed error that still
// captures use, and `message` is dropped; other failures carry `message` to the user.
std::exception_ptr SystemCaptureSources::frameSourceError(FrameSourceFailure failure,
                                                          const QString& message) {
    if (failure == FrameSourceFailure::displayGone)
        return std::make_exception_ptr(CaptureError(CaptureError::Code::displayNotFound));
    return std::make_exception_ptr(UserError(message));
}

void SystemCaptureSources::playStart() {
    Sound::playStart(sounds_(), settings_);
    // Blocks the calling thread for 250 ms so the chime can play out before the caller goes on.
    // With sounds off there is no delay.
    if (CapturePrefs::playSound.value(settings_))
        QThread::msleep(chimeMilliseconds);
}

void SystemCaptureSources::playStop() {
    // Returns without the wait that playStart() adds.
    Sound::playStop(sounds_(), settings_);
}
