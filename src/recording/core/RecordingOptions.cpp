/*
 * Gives each option enumeration its stored text and gathers the settings of one recording. The
 * texts serve both directions, because fromString finds a case by comparing against toString;
 * changing one makes values already stored under it fall back.
 */
#include "recording/core/RecordingOptions.h"

#include "core/settings/RecordingPrefs.h"
#include "recording/core/RecPrefs.h"

#include <algorithm>
#include <limits>

// A third codec without its own branch would share "h264", and fromString would return h264 for
// it, the first match.
QString toString(VideoCodec v) {
    return v == VideoCodec::hevc ? QStringLiteral("hevc") : QStringLiteral("h264");
}

QString toString(CameraSize v) {
    switch (v) {
    case CameraSize::small:
        return QStringLiteral("small");
    case CameraSize::medium:
        return QStringLiteral("medium");
    case CameraSize::large:
        return QStringLiteral("large");
    }
    // Reached only by a value outside the three cases.
    return QStringLiteral("medium");
}

QString toString(CameraShape v) {
    return v == CameraShape::roundedRect ? QStringLiteral("roundedRect") : QStringLiteral("circle");
}

QString toString(ClickStyle v) {
    return v == ClickStyle::outline ? QStringLiteral("outline") : QStringLiteral("filled");
}

QString toString(KeystrokeMode v) {
    return v == KeystrokeMode::combos ? QStringLiteral("combos") : QStringLiteral("all");
}

QString toString(KeystrokePosition v) {
    return v == KeystrokePosition::top ? QStringLiteral("top") : QStringLiteral("bottom");
}

QString toString(OverlayTheme v) {
    return v == OverlayTheme::light ? QStringLiteral("light") : QStringLiteral("dark");
}

RecordingOptions RecordingOptions::fromSettings(bool gif, bool showCursor, bool systemAudio,
                                                bool microphone, const Defaults& defaults) {
    RecordingOptions o;
    // Clamped before narrowing, so that a huge stored number cannot wrap.
    const qint64 fps = (gif ? RecordingPrefs::gifFPS : RecordingPrefs::fps).value(defaults);
    // A stored 0 becomes 5 and 60 stays; 4294967297 becomes 2147483647, where narrowing alone
    // would give 1.
    o.fps = static_cast<int>(std::clamp<qint64>(fps, 5, std::numeric_limits<int>::max()));
    o.showCursor = showCursor;
    o.systemAudio = systemAudio;
    o.microphone = microphone;
    // Filled in even when `microphone` is false; ScreenRecorder::start uses it only with the
    // switch on.
    o.microphoneID = RecPrefs::microphoneID(defaults);
    o.codec = RecPrefs::codec(defaults);
    o.retina = !gif && RecordingPrefs::retina.value(defaults);
    return o;
}
