#pragma once

#include "core/settings/Setting.h"

// The quick-access overlay: its side ("left" or "right"), its display ("mouse" or "main"),
// its size factor, when its cards close by themselves (0: never) and after an action.
namespace QuickAccessPrefs {

inline const Setting<QString> overlaySide{"overlaySide", QStringLiteral("left")};
inline const Setting<QString> overlayScreen{"overlayScreen", QStringLiteral("mouse")};
inline const Setting<double> overlaySize{"overlaySize", 1.0};
inline const Setting<qint64> overlayAutoCloseSeconds{"overlayAutoCloseSeconds", 0};
inline const Setting<bool> overlayCloseAfterAction{"overlayCloseAfterAction", true};

} // namespace QuickAccessPrefs
