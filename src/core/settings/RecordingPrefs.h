#pragma once

#include "core/settings/Setting.h"

// The recording settings. Choices of an enumeration are kept as its raw value
// (recording/RecPrefs reads them as their cases).
namespace RecordingPrefs {

// The recording bar's switches.
inline const Setting<bool> formatGIF{"recFormatGIF", false};
inline const Setting<bool> microphone{"recMicrophone", false};
inline const Setting<bool> systemAudio{"recSystemAudio", false};
inline const Setting<bool> camera{"recCamera", false};
inline const Setting<bool> showCursor{"recShowCursor", true};
inline const Setting<bool> clicks{"recClicks", true};
inline const Setting<bool> keystrokes{"recKeystrokes", false};
inline const Setting<bool> studio{"recStudio", false};
inline const Setting<bool> speakerNotes{"recSpeakerNotes", false};

// Video.
inline const Setting<QString> codec{"recCodec", QStringLiteral("h264")};
inline const Setting<qint64> fps{"recFPS", 30};
inline const Setting<bool> retina{"recRetina", true};
inline const Setting<qint64> countdown{"recCountdown", 3};

// Devices: an empty id is the system default.
inline const Setting<QString> microphoneID{"recMicrophoneID"};
inline const Setting<QString> cameraID{"recCameraID"};
inline const Setting<QString> cameraSize{"recCameraSize", QStringLiteral("medium")};
inline const Setting<QString> cameraShape{"recCameraShape", QStringLiteral("circle")};

// Click highlights and keystroke captions.
inline const Setting<QString> clickColor{"recClickColor", QStringLiteral("#FF3B30")};
inline const Setting<double> clickSize{"recClickSize", 44.0};
inline const Setting<QString> clickStyle{"recClickStyle", QStringLiteral("filled")};
inline const Setting<QString> keystrokeMode{"recKeystrokeMode", QStringLiteral("all")};
inline const Setting<QString> keystrokePosition{"recKeystrokePosition", QStringLiteral("bottom")};
inline const Setting<double> keystrokeSize{"recKeystrokeSize", 22.0};
inline const Setting<QString> keystrokeStyle{"recKeystrokeStyle", QStringLiteral("dark")};

// GIF: frames a second and the largest width (0: the original's).
inline const Setting<qint64> gifFPS{"gifFPS", 15};
inline const Setting<qint64> gifMaxWidth{"gifMaxWidth", 800};

// While recording: desktop icons, and the scripts run at start and stop (empty: none).
inline const Setting<bool> hideDesktopIcons{"recHideDesktopIcons", false};
inline const Setting<QString> startShortcutName{"recStartShortcutName"};
inline const Setting<QString> stopShortcutName{"recStopShortcutName"};

// The speaker notes panel: its text (absent: the sample text) and font size (used above 0).
inline const Setting<QString> speakerNotesText{"speakerNotesText"};
inline const Setting<double> speakerNotesFontSize{"speakerNotesFontSize", 18.0};

} // namespace RecordingPrefs
