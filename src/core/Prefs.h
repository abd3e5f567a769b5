#pragma once

#include "core/Defaults.h"
#include "core/DisplayID.h"

#include <QRectF>
#include <QString>
#include <optional>

enum class ImageFormat { png, jpeg, heic };
enum class WindowBackgroundMode { none, wallpaper, savedStyle };
enum class OverlaySide { left, right };

QString toString(ImageFormat v);
QString toString(WindowBackgroundMode v);
QString toString(OverlaySide v);
// Exactly the raw values (case-sensitive); anything else is none.
std::optional<ImageFormat> imageFormatFromString(const QString& s);
std::optional<WindowBackgroundMode> windowBackgroundModeFromString(const QString& s);
std::optional<OverlaySide> overlaySideFromString(const QString& s);

// The area of the last area selection: points in its own display's coordinates (origin at
// the display's top-left, y down) and that display's id.
struct LastArea {
    QRectF rect;
    DisplayID displayID;
    bool operator==(const LastArea&) const = default;
};

// The registered capture, quick-access, library and annotation defaults and their typed
// readers, each over the Defaults it is handed. The keys themselves are declared in
// core/settings.
namespace Prefs {
void registerDefaults(Defaults& defaults);

ImageFormat imageFormat(const Defaults& defaults);
OverlaySide overlaySide(const Defaults& defaults);
WindowBackgroundMode windowBackground(const Defaults& defaults);

std::optional<LastArea> lastArea(const Defaults& defaults);
void setLastArea(const std::optional<LastArea>& area, Defaults& defaults);

// The default save folder: "Screenshots" in the user's pictures folder ($XDG_PICTURES_DIR, else
// ~/Pictures), where desktops put screenshots. Nothing creates it until a save needs it.
QString defaultSaveDirectory();
// The save folder every save uses: "saveDirectory" with a leading "~" meaning the home folder,
// or the default save folder when the setting is absent, empty or a relative path (which would
// depend on the folder the application was started from).
QString saveDirectory(const Defaults& defaults);

// The "{{x, y}, {w, h}}" text form of a rectangle, and its inverse.
QString rectToString(const QRectF& r);
std::optional<QRectF> rectFromString(const QString& s);
} // namespace Prefs
