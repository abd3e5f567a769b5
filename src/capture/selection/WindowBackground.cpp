/*
 * Puts a captured window on a backdrop through a chain of futures. apply() reads the settings at
 * once and asks style() what to draw; if that is nothing, the image comes back as it was.
 * Otherwise it is rendered on a pool thread. In wallpaper mode the wallpaper of the screen that
 * screenFor() finds is refreshed first, and rendering starts after that.
 */
#include "capture/selection/WindowBackground.h"

#include "background/BackgroundRenderer.h"
#include "core/ScreenGeometry.h"
#include "core/settings/CapturePrefs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

namespace WindowBackground {

std::optional<BackgroundStyle> style(WindowBackgroundMode mode, double padding, bool windowShadow,
                                     const Defaults& defaults) {
    BackgroundStyle chosen;
    switch (mode) {
    case WindowBackgroundMode::none:
        return std::nullopt;
    case WindowBackgroundMode::wallpaper:
        chosen = BackgroundStyle(); // padding 64, corners 12, shadow 0.6, centred
        chosen.fill = BackgroundStyle::Fill::wallpaper();
        break;
    case WindowBackgroundMode::savedStyle:
        chosen = BackgroundStyle::savedDefault(defaults);
        break;
    }
    // Overrides the saved style as well, which so keeps its fill but not its own padding. With
    // windowShadow true, clipContent is false.
    chosen.padding = padding;
    chosen.inset = 0;
    chosen.autoBalance = false;
    chosen.clipContent = !windowShadow;
    return chosen;
}

QScreen* screenFor(const QRectF& windowFrame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRectF> frames;
    for (const QScreen* screen : screens)
        frames << QRectF(screen->geometry());
    if (const auto index = ScreenGeometry::indexContaining(frames, windowFrame.center()))
        return screens[*index];
    return QGuiApplication::primaryScreen();
}

QFuture<ScreenImage> apply(const ScreenImage& image, const QRectF& windowFrame,
                           const Defaults& defaults, const BackgroundPictures& pictures,
                           QObject* context) {
    const WindowBackgroundMode mode = Prefs::windowBackground(defaults);
    const std::optional<BackgroundStyle> chosen =
        style(mode, CapturePrefs::windowBackgroundPadding.value(defaults),
              CapturePrefs::windowShadow.value(defaults), defaults);
    if (!chosen)
        return QtFuture::makeReadyFuture(image);
    // Captures by value, because in wallpaper mode this runs after apply() has returned and the
    // caller's references may be gone.
    const auto draw = [image, style = *chosen, pictures] {
        return QtConcurrent::run([image, style, pictures] {
            return BackgroundRenderer::render(image, style, pictures);
        });
    };
    // The continuation that merely returns its argument moves completion from the pool thread to
    // that of context. In the wallpaper chain draw() yields a future inside a future, which
    // unwrap() flattens first.
    if (mode != WindowBackgroundMode::wallpaper)
        return draw().then(context, [](ScreenImage placed) { return placed; });
    // The wallpaper of the window's own screen is what the fill draws.
    return BackgroundRenderer::refreshWallpaper(screenFor(windowFrame), pictures.wallpaper)
        .then(context, [draw](QFuture<void>) { return draw(); })
        .unwrap()
        .then(context, [](ScreenImage placed) { return placed; });
}

} // namespace WindowBackground
