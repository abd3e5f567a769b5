/*
 * Turns recording options into grab settings and creates the frame and audio sources for them.
 * screen() comes first: it checks the display connection, resolves the area and gathers the
 * windows to include, and the settings it returns are what frameSource() takes. Failures to set up
 * are thrown, while a failure of a frame source is translated into an exception for the caller to
 * pass on.
 */
#include "capture/SystemCaptureSources.h"

#include "capture/CaptureError.h"
#include "capture/CaptureService.h"
#include "capture/RecordingArea.h"
#include "capture/Sound.h"
#include "core/UserError.h"
#include "core/settings/CapturePrefs.h"
#include "platform/capture/ScreenSource.h"
#include "platform/display/DisplayConnection.h"

#include <QThread>

namespace {
// The bundled chimes last 0.16 s; a little more lets the sound server play them out.
constexpr int chimeMilliseconds = 250;
} // namespace

SystemCaptureSources::SystemCaptureSources(SoundPlayer& player, const Defaults& defaults)
    : player_(&player)
    , defaults_(&defaults) {}

CaptureSources::Screen SystemCaptureSources::screen(DisplayID displayID,
                                                    const std::optional<QRectF>& rect,
                                                    const QList<quint32>& includeWindowNumbers,
                                                    const RecordingOptions& options) {
    // Asked first, so that a known connection problem reaches the user with its own message
    // instead of the general one below.
    if (const auto problem = DisplayConnection::problem())
        throw UserError(*problem);
    ScreenSource* source = ScreenSource::shared();
    if (!source)
        throw UserError(QStringLiteral("The screen could not be read."));
    const QList<DisplayInfo> displays = source->displays();
    // Stays 1 when no display has the ID; the area is then resolved with that scale.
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
    // Our own windows come first and repeats are dropped: own 5 and 7 with requested 7 and 9 give
    // 5, 7, 9.
    QList<quint32> included = CaptureService::includedOwnWindowNumbers() + includeWindowNumbers;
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

// A vanished display becomes the typed CaptureError, which callers can tell apart by its code, and
// the source's message is dropped. Other failures keep that message.
std::exception_ptr SystemCaptureSources::frameSourceError(FrameSourceFailure failure,
                                                          const QString& message) {
    if (failure == FrameSourceFailure::displayGone)
        return std::make_exception_ptr(CaptureError(CaptureError::Code::displayNotFound));
    return std::make_exception_ptr(UserError(message));
}

// Blocks the calling thread for 250 ms while the chime sounds, so what the caller starts next
// comes after it. With sounds turned off there is no wait.
void SystemCaptureSources::playStart() {
    if (!player_)
        return;
    Sound::playStart(*player_, *defaults_);
    if (CapturePrefs::playSound.value(*defaults_))
        QThread::msleep(chimeMilliseconds);
}

// Does not wait: the call returns without giving the chime time to finish.
void SystemCaptureSources::playStop() {
    if (player_)
        Sound::playStop(*player_, *defaults_);
}
