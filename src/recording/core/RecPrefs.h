#pragma once

#include "core/Defaults.h"
#include "recording/core/RecordingOptions.h"

#include <QColor>
#include <QString>
#include <optional>

// The registered recording defaults and typed readers of the recording choices (their keys are
// declared in core/settings/RecordingPrefs.h).
// Every reader looks at the defaults handed in each time; a missing or unknown value gives
// the fallback and nothing is written back.
namespace RecPrefs {
// Registers the 24 recording defaults in `defaults` (never written to disk).
void registerDefaults(Defaults& defaults);

// "recCodec": hevc only for exactly "hevc".
VideoCodec codec(const Defaults& defaults);
// "recCameraSize": medium unless small or large.
CameraSize cameraSize(const Defaults& defaults);
// "recCameraShape", "recClickStyle", "recKeystrokeMode", "recKeystrokePosition",
// "recKeystrokeStyle".
CameraShape cameraShape(const Defaults& defaults);
ClickStyle clickStyle(const Defaults& defaults);
KeystrokeMode keystrokeMode(const Defaults& defaults);
KeystrokePosition keystrokePosition(const Defaults& defaults);
OverlayTheme keystrokeStyle(const Defaults& defaults);
// "recCameraID", "recMicrophoneID": none when missing or empty.
std::optional<QString> cameraID(const Defaults& defaults);
std::optional<QString> microphoneID(const Defaults& defaults);
// "recClickColor" as six hexadecimal digits with or without "#"; system red otherwise.
QColor clickColor(const Defaults& defaults);
} // namespace RecPrefs
