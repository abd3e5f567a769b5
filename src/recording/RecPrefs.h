#pragma once

#include "recording/RecordingOptions.h"

#include <QColor>
#include <QString>
#include <optional>

// The registered recording defaults and typed readers of the recording choices (their keys are
// declared in core/settings/RecordingPrefs.h).
// Every reader looks at the settings each time; a missing or unknown value gives the
// fallback and nothing is written back.
namespace RecPrefs {
// Registers the 24 recording defaults (never written to disk).
void registerDefaults();

VideoCodec codec();                    // "recCodec": hevc only for exactly "hevc"
CameraSize cameraSize();               // "recCameraSize": medium unless small or large
CameraShape cameraShape();             // "recCameraShape"
ClickStyle clickStyle();               // "recClickStyle"
KeystrokeMode keystrokeMode();         // "recKeystrokeMode"
KeystrokePosition keystrokePosition(); // "recKeystrokePosition"
OverlayTheme keystrokeStyle();         // "recKeystrokeStyle"
std::optional<QString> cameraID();     // "recCameraID": none when missing or empty
std::optional<QString> microphoneID(); // "recMicrophoneID": none when missing or empty
// "recClickColor" as six hexadecimal digits with or without "#"; system red otherwise.
QColor clickColor();
} // namespace RecPrefs
