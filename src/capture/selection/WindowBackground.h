#pragma once

#include "background/BackgroundPictures.h"
#include "background/BackgroundStyle.h"
#include "core/Prefs.h"
#include "core/ScreenImage.h"

#include <QFuture>
#include <QRectF>
#include <optional>

class QObject;
class QScreen;

// Places a window capture on the background the settings choose: none, the desktop
// wallpaper of the window's screen, or the style last saved as default in the editor.
namespace WindowBackground {

// The style for a mode; none for `none`. Padding, inset, balance and clipping always follow
// the window settings: a capture that carries the window's own shadow is not clipped to the
// rounded corners, so the shadow stays. The saved style is the one `defaults` hold.
std::optional<BackgroundStyle> style(WindowBackgroundMode mode, double padding, bool windowShadow,
                                     const Defaults& defaults);

// The first screen whose frame holds the window's centre, else the primary screen.
QScreen* screenFor(const QRectF& windowFrame);

// The image on its background (the image itself for `none`), read from the settings now and
// drawn with the caches of `pictures`. Drawing runs off the GUI thread; the future finishes
// on `context`'s thread. Never fails.
QFuture<ScreenImage> apply(const ScreenImage& image, const QRectF& windowFrame,
                           const Defaults& defaults, const BackgroundPictures& pictures,
                           QObject* context);

} // namespace WindowBackground
