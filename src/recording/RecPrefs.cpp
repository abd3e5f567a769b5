/*
 * Gives the recording settings as typed values. Each getter reads its setting anew and caches
 * nothing, so a change shows at the next call. Stored text becomes an enum through option, a
 * device ID through nonEmpty or a colour through the hex parser; enums and the colour have a
 * fallback, while device IDs can come back empty.
 */
#include "recording/RecPrefs.h"

#include "core/settings/RecordingPrefs.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

namespace RecPrefs {
namespace {

// The case stored under the setting, else `fallback`.
template <typename E> E option(const Setting<QString>& setting, E fallback) {
    // Text that fromString doesn't recognise gives the fallback instead of an error, so callers
    // always receive a valid case. An unknown codec name, for example, yields h264.
    return fromString<E>(setting.value()).value_or(fallback);
}

// Turns an empty string into nullopt, so callers test for one "no value" state and never pass on
// an empty device ID.
std::optional<QString> nonEmpty(const Setting<QString>& setting) {
    const QString value = setting.value();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

// Hands the registrations over in a single call. A setting added to RecordingPrefs is registered
// here only once it is added to this list.
void registerDefaults() {
    SettingRegistry::registerAll({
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
    });
}

VideoCodec codec() {
    return option(RecordingPrefs::codec, VideoCodec::h264);
}
CameraSize cameraSize() {
    return option(RecordingPrefs::cameraSize, CameraSize::medium);
}
CameraShape cameraShape() {
    return option(RecordingPrefs::cameraShape, CameraShape::circle);
}
ClickStyle clickStyle() {
    return option(RecordingPrefs::clickStyle, ClickStyle::filled);
}
KeystrokeMode keystrokeMode() {
    return option(RecordingPrefs::keystrokeMode, KeystrokeMode::all);
}
KeystrokePosition keystrokePosition() {
    return option(RecordingPrefs::keystrokePosition, KeystrokePosition::bottom);
}
OverlayTheme keystrokeStyle() {
    return option(RecordingPrefs::keystrokeStyle, OverlayTheme::dark);
}
// Has no fallback device: nullopt means that no ID is stored, and the caller must handle it.
std::optional<QString> cameraID() {
    return nonEmpty(RecordingPrefs::cameraID);
}
std::optional<QString> microphoneID() {
    return nonEmpty(RecordingPrefs::microphoneID);
}

// Text that can't be parsed as a hex colour gives the system red. The argument of value_or is
// evaluated either way, so the system colour is looked up on every call.
QColor clickColor() {
    return ColorHelpers::fromHex(RecordingPrefs::clickColor.value())
        .value_or(SystemColors::color(SystemColor::red));
}

} // namespace RecPrefs
