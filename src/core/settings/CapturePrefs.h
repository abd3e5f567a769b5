#pragma once

#include "core/settings/Setting.h"

// The capture settings: what happens after a capture, where and how it is saved, the area
// selection, window captures, the self-timer and the last area.
namespace CapturePrefs {

// After a capture.
inline const Setting<bool> afterCaptureShowOverlay{"afterCaptureShowOverlay", true};
inline const Setting<bool> afterCaptureCopy{"afterCaptureCopy", false};
inline const Setting<bool> afterCaptureSave{"afterCaptureSave", false};
inline const Setting<bool> afterCaptureAnnotate{"afterCaptureAnnotate", false};
inline const Setting<bool> playSound{"playSound", true};

// Saving. The registered save folder is worked out at registration (Prefs::saveDirectory
// reads this key with its own rule for an absent or relative value).
inline const Setting<QString> saveDirectory{"saveDirectory"};
inline const Setting<QString> imageFormat{"imageFormat", QStringLiteral("png")};
inline const Setting<bool> retinaSuffix{"retinaSuffix", false};

// Area selection and content.
inline const Setting<bool> freezeScreen{"freezeScreen", false};
inline const Setting<bool> showMagnifier{"showMagnifier", true};
inline const Setting<bool> showCrosshair{"showCrosshair", true};
inline const Setting<bool> captureCursor{"captureCursor", false};
inline const Setting<bool> windowShadow{"windowShadow", true};

// Window captures: "none", "wallpaper" or "savedStyle", and the padding around the window.
inline const Setting<QString> windowBackground{"windowBackground", QStringLiteral("none")};
inline const Setting<double> windowBackgroundPadding{"windowBackgroundPadding", 48.0};

inline const Setting<qint64> selfTimerSeconds{"selfTimerSeconds", 5};

// The last area selection: its rectangle as "{{x, y}, {w, h}}" text and its display's id.
inline const Setting<QString> lastAreaRect{"lastAreaRect"};
inline const Setting<qint64> lastAreaDisplayID{"lastAreaDisplayID"};

// Whether screen access was asked for by this build of the program ("requestedFor" holds
// its identity; the older marker is a plain flag).
inline const Setting<QString> screenCaptureRequestedFor{"screenCaptureRequestedFor"};
inline const Setting<bool> requestedScreenCapture{"requestedScreenCapture", false};

} // namespace CapturePrefs
