#include "recording/RecPrefs.h"

#include "core/Defaults.h"
#include "util/ColorHelpers.h"
#include "util/SystemColors.h"

namespace RecPrefs {
namespace {

// The case stored under `key`, else `fallback`.
template <typename E> E option(const char* key, E fallback) {
    return fromString<E>(Defaults::shared().string(key)).value_or(fallback);
}

std::optional<QString> nonEmpty(const char* key) {
    const QString value = Defaults::shared().string(key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

void registerDefaults() {
    Defaults::shared().registerDefaults({
        {"recFormatGIF", false},
        {"recCodec", "h264"},
        {"recFPS", 30},
        {"recRetina", true},
        {"recShowCursor", true},
        {"recMicrophone", false},
        {"recSystemAudio", false},
        {"recCamera", false},
        {"recCameraSize", "medium"},
        {"recCameraShape", "circle"},
        {"recClicks", true},
        {"recClickColor", "#FF3B30"},
        {"recClickSize", 44.0},
        {"recClickStyle", "filled"},
        {"recKeystrokes", false},
        {"recKeystrokeMode", "all"},
        {"recKeystrokePosition", "bottom"},
        {"recKeystrokeSize", 22.0},
        {"recKeystrokeStyle", "dark"},
        {"recCountdown", 3},
        {"recHideDesktopIcons", false},
        {"gifFPS", 15},
        {"gifMaxWidth", 800},
        {"recStudio", false},
    });
}

VideoCodec codec() {
    return option("recCodec", VideoCodec::h264);
}
CameraSize cameraSize() {
    return option("recCameraSize", CameraSize::medium);
}
CameraShape cameraShape() {
    return option("recCameraShape", CameraShape::circle);
}
ClickStyle clickStyle() {
    return option("recClickStyle", ClickStyle::filled);
}
KeystrokeMode keystrokeMode() {
    return option("recKeystrokeMode", KeystrokeMode::all);
}
KeystrokePosition keystrokePosition() {
    return option("recKeystrokePosition", KeystrokePosition::bottom);
}
OverlayTheme keystrokeStyle() {
    return option("recKeystrokeStyle", OverlayTheme::dark);
}
std::optional<QString> cameraID() {
    return nonEmpty("recCameraID");
}
std::optional<QString> microphoneID() {
    return nonEmpty("recMicrophoneID");
}

QColor clickColor() {
    return ColorHelpers::fromHex(Defaults::shared().string("recClickColor"))
        .value_or(SystemColors::color(SystemColor::red));
}

} // namespace RecPrefs
