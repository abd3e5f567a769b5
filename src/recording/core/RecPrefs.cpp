/*
 * Turns the stored recording settings into typed values and registers their defaults. The
 * enumeration readers share one helper that matches the stored text against the case names, the
 * two device readers share another that turns empty text into none, and the click colour is parsed
 * from its hexadecimal text. Nothing is cached, so a changed setting counts from the next call.
 * RecordingOptions::fromSettings takes its codec and microphone device from here.
 */
#include "recording/core/RecPrefs.h"

#include "core/settings/RecordingPrefs.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

namespace RecPrefs {
namespace {

// The case stored under the setting, else `fallback`.
template <typename E>
E option(const Setting<QString>& setting, const Defaults& defaults, E fallback) {
    // The match is exact: a stored "Large" equals none of "small", "medium" and "large", so
    // cameraSize gives medium. An enumeration used here needs both an AllCases specialization and
    // a toString overload.
    return fromString<E>(setting.value(defaults)).value_or(fallback);
}

std::optional<QString> nonEmpty(const Setting<QString>& setting, const Defaults& defaults) {
    const QString value = setting.value(defaults);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

void registerDefaults(Defaults& defaults) {
    // A setting has to be in this list to be registered here. cameraID and microphoneID are read
    // below but are not in it.
    SettingRegistry::registerAll(
        {
            RecordingPrefs::formatGIF.registration(),
            RecordingPrefs::codec.registration(),
            RecordingPrefs::fps.registration(),
            RecordingPrefs::retina.registration(),
            RecordingPrefs::showCursor.registration(),
            RecordingPrefs::microphone.registration(),
            RecordingPrefs::systemAudio.registration(),
            RecordingPrefs::camera.registration(),
            RecordingPrefs::cameraSize.registration(),
            RecordingPrefs::cameraShape.registration(),
            RecordingPrefs::clicks.registration(),
            RecordingPrefs::clickColor.registration(),
            RecordingPrefs::clickSize.registration(),
            RecordingPrefs::clickStyle.registration(),
            RecordingPrefs::keystrokes.registration(),
            RecordingPrefs::keystrokeMode.registration(),
            RecordingPrefs::keystrokePosition.registration(),
            RecordingPrefs::keystrokeSize.registration(),
            RecordingPrefs::keystrokeStyle.registration(),
            RecordingPrefs::countdown.registration(),
            RecordingPrefs::hideDesktopIcons.registration(),
            RecordingPrefs::gifFPS.registration(),
            RecordingPrefs::gifMaxWidth.registration(),
            RecordingPrefs::studio.registration(),
        },
        defaults);
}

// The fallback also covers text that is present but names no case, which a registered default
// cannot do.
VideoCodec codec(const Defaults& defaults) {
    return option(RecordingPrefs::codec, defaults, VideoCodec::h264);
}
CameraSize cameraSize(const Defaults& defaults) {
    return option(RecordingPrefs::cameraSize, defaults, CameraSize::medium);
}
CameraShape cameraShape(const Defaults& defaults) {
    return option(RecordingPrefs::cameraShape, defaults, CameraShape::circle);
}
ClickStyle clickStyle(const Defaults& defaults) {
    return option(RecordingPrefs::clickStyle, defaults, ClickStyle::filled);
}
KeystrokeMode keystrokeMode(const Defaults& defaults) {
    return option(RecordingPrefs::keystrokeMode, defaults, KeystrokeMode::all);
}
KeystrokePosition keystrokePosition(const Defaults& defaults) {
    return option(RecordingPrefs::keystrokePosition, defaults, KeystrokePosition::bottom);
}
OverlayTheme keystrokeStyle(const Defaults& defaults) {
    return option(RecordingPrefs::keystrokeStyle, defaults, OverlayTheme::dark);
}
std::optional<QString> cameraID(const Defaults& defaults) {
    return nonEmpty(RecordingPrefs::cameraID, defaults);
}
std::optional<QString> microphoneID(const Defaults& defaults) {
    return nonEmpty(RecordingPrefs::microphoneID, defaults);
}

QColor clickColor(const Defaults& defaults) {
    // value_or evaluates its argument first, so the system red is looked up even when the stored
    // text parses.
    return ColorHelpers::fromHex(RecordingPrefs::clickColor.value(defaults))
        .value_or(SystemColors::color(SystemColor::red));
}

} // namespace RecPrefs
