/*
 * Moves and resizes another application's window to a chosen size while keeping it inside the
 * visible area. resize() computes the target first, then on a worker thread checks that the window
 * is still about where it was picked, moves it and reads back the frame it really got. The result
 * returns to the application's thread, where a size other than the wanted one brings up a message.
 * Callers work in points; the system implementation converts to pixels and back.
 */
#include "recording/session/WindowSizer.h"

#include "core/Async.h"
#include "design/HUD.h"
#include "platform/capture/WindowMover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>

namespace {

// The window is read back at most this long after the request.
constexpr int kReadBackMs = 500;
// In points, summed over position and size as distance() does; from this value on the window
// counts as changed since it was picked.
constexpr double kMovedDistance = 40;

class SystemWindows : public WindowSizer::Windows {
public:
    // The scale is also a divisor in points(), so zero or a negative value becomes 1.
    explicit SystemWindows(double scale)
        : scale_(scale > 0 ? scale : 1) {}

    std::optional<QRectF> frame(quint32 id) override {
        auto mover = WindowMover::open();
        if (!mover)
            return std::nullopt;
        return points(mover->frame(id));
    }

    std::optional<QRectF> moveResize(quint32 id, const QRectF& frame) override {
        auto mover = WindowMover::open();
        if (!mover)
            return std::nullopt;
        // At scale 1.5 a width of 1281 points becomes 1921.5, rounded to 1922 pixels, and reads
        // back as 1281.33 points. Results can therefore differ from the request by a fraction.
        const QRect pixels(QPoint(qRound(frame.x() * scale_), qRound(frame.y() * scale_)),
                           QSize(qRound(frame.width() * scale_), qRound(frame.height() * scale_)));
        return points(mover->moveResize(id, pixels, kReadBackMs));
    }

private:
    std::optional<QRectF> points(const std::optional<QRect>& pixels) const {
        if (!pixels)
            return std::nullopt;
        return QRectF(pixels->x() / scale_, pixels->y() / scale_, pixels->width() / scale_,
                      pixels->height() / scale_);
    }

    double scale_;
};

} // namespace

// The scale is read once here and stays fixed for the life of the returned object.
std::shared_ptr<WindowSizer::Windows> WindowSizer::systemWindows() {
    // Root-window pixels per point, as the window list counts them.
    const double scale =
        QGuiApplication::platformName() == QLatin1String("xcb") ? qApp->devicePixelRatio() : 1.0;
    return std::make_shared<SystemWindows>(scale);
}

WindowSizer::WindowSizer(std::shared_ptr<Windows> windows)
    : windows_(std::move(windows)) {}

const QList<QSizeF>& WindowSizer::presets() {
    static const QList<QSizeF> sizes{{1280, 720},  {1440, 900},  {1600, 900},
                                     {1920, 1080}, {1080, 1080}, {1080, 1350}};
    return sizes;
}

QString WindowSizer::title(QSizeF size) {
    return QStringLiteral("%1 \u00D7 %2").arg(qint64(size.width())).arg(qint64(size.height()));
}

// A window 15 points further right and 30 narrower gives 45, so small changes in several values
// add up.
double WindowSizer::distance(const QRectF& picked, const QRectF& now) {
    return std::abs(now.x() - picked.x()) + std::abs(now.y() - picked.y()) +
           std::abs(now.width() - picked.width()) + std::abs(now.height() - picked.height());
}

// The size is capped first, so pulling the window back from the right or bottom edge cannot push
// it past the left or top. With a visible area from (0, 30) to (1920, 1080), a window at (1000,
// 500) asked to be 1280 by 720 goes to (640, 360).
QRectF WindowSizer::target(const QRectF& frame, QSizeF size, const QRectF& visible) {
    const double width = std::min(size.width(), visible.width());
    const double height = std::min(size.height(), visible.height());
    double x = std::max(frame.left(), visible.left());
    x = std::min(x, visible.right() - width);
    double top = std::max(visible.top(), frame.top());
    if (top + height > visible.bottom())
        top = visible.bottom() - height;
    return QRectF(std::round(x), std::round(top), width, height);
}

QFuture<std::optional<QRectF>> WindowSizer::resize(quint32 id, const QRectF& frame, QSizeF size,
                                                   const QRectF& visible) {
    const QRectF wanted = target(frame, size, visible);
    // The worker holds its own reference and not `this`, so the sizer may be destroyed while the
    // request runs.
    std::shared_ptr<Windows> windows = windows_;
    return Async::run([windows, id, frame, wanted]() -> std::optional<QRectF> {
               if (!windows)
                   return std::nullopt;
               // An empty result means the window could not be read, had moved too far or could
               // not be resized; no message is shown then.
               const std::optional<QRectF> now = windows->frame(id);
               if (!now || distance(frame, *now) >= kMovedDistance)
                   return std::nullopt;
               return windows->moveResize(id, wanted);
           })
        .then(QCoreApplication::instance(), [wanted](std::optional<QRectF> result) {
            // Compares whole points, so the fractions left by pixel rounding do not count as a
            // refused size.
            if (result && (qRound(result->width()) != qRound(wanted.width()) ||
                           qRound(result->height()) != qRound(wanted.height())))
                HUD::show(QStringLiteral("Window is ") + title(result->size()),
                          QStringLiteral("The app limits its size"), QStringLiteral("macwindow"),
                          1.6);
            return result;
        });
}
