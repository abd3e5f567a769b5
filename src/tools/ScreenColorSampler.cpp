#include "tools/ScreenColorSampler.h"

#include "capture/CaptureService.h"
#include "core/ScreenGeometry.h"
#include "core/UserError.h"
#include "design/HUD.h"
#include "tools/ScreenColorSamplerView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace ScreenColorSampler {

void pick(QObject* context, Done done) {
    QScreen* screen = ScreenGeometry::screenWithMouse();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(std::nullopt);
        return;
    }
    const QRect geometry = screen->geometry();
    QPointer<QObject> guard(context);
    // The still is taken before the view exists, so the view never samples itself.
    CaptureService::captureDisplay(ScreenGeometry::displayID(screen), std::nullopt, false)
        .then(context, [geometry, guard, done](QFuture<ScreenImage> still) {
            ScreenImage image;
            try {
                image = still.result();
            } catch (const UserError& error) {
                HUD::show("Capture failed", error.message(), "exclamationmark.triangle.fill", 2.5);
                done(std::nullopt);
                return;
            } catch (...) {
                done(std::nullopt);
                return;
            }
            auto* view = new ScreenColorSamplerView(
                image, geometry, [guard, done](const std::optional<QColor>& color) {
                    if (guard)
                        done(color);
                });
            view->show();
            view->raise();
            view->activateWindow();
            view->grabMouse();
            view->grabKeyboard();
        });
}

} // namespace ScreenColorSampler
