/*
 * Captures displays, windows and wallpapers through a ScreenSource and lists windows through a
 * WindowList. Each capture first looks up scales, areas and windows to hide on the calling thread,
 * then hands the slow read to a task that works on copies of those values. Errors found during the
 * preparation come back as a failed future, so callers handle them in the same place as errors of
 * the read. A service without a source or window list still answers, with empty lists, no access
 * or failed captures.
 */
#include "capture/core/CaptureService.h"

#include "capture/core/CaptureError.h"
#include "core/Async.h"
#include "platform/capture/OwnWindows.h"
#include "platform/capture/ScreenSource.h"
#include "platform/capture/WindowList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
QList<quint32> noWindows() {
    return {};
}

UserError screenUnreadable() {
    return UserError(QStringLiteral("The screen could not be read."));
}

// Throws instead of returning null; the capture methods call it inside their try blocks, which
// turn the exception into a failed future.
ScreenSource* require(ScreenSource* source) {
    if (!source)
        throw screenUnreadable();
    return source;
}

// A missing display is left to the caller to judge: captureDisplay reports an error,
// captureWallpaper an empty result.
std::optional<DisplayInfo> findDisplay(ScreenSource* source, DisplayID id) {
    for (const DisplayInfo& display : source->displays())
        if (display.id == id)
            return display;
    return std::nullopt;
}
} // namespace

CaptureService::CaptureService(ScreenSource* source, WindowList* windows)
    : source_(source)
    , windows_(windows)
    , included_(noWindows) {}

// An empty function is replaced by noWindows, so included_ can be called without a check; calling
// an empty std::function would throw.
void CaptureService::setIncludedOwnWindowNumbers(WindowNumbers numbers) {
    included_ = numbers ? std::move(numbers) : WindowNumbers(noWindows);
}

QList<quint32> CaptureService::includedOwnWindowNumbers() const {
    return included_();
}

QList<DisplayInfo> CaptureService::displays() const {
    return source_ ? source_->displays() : QList<DisplayInfo>();
}

// Our own process ID is passed along so that the conversion can leave out this application's
// windows.
QList<WindowInfo> CaptureService::onScreenWindows(double scale) const {
    if (!windows_)
        return {};
    return WindowInfo::fromRecords(windows_->windows(), qint32(QCoreApplication::applicationPid()),
                                   scale);
}

QList<WindowInfo> CaptureService::onScreenWindows() const {
    return onScreenWindows(WindowInfo::screenScale());
}

// Screens are matched by name, and on X11 only; on other platforms, or without a match, a point is
// one pixel.
double CaptureService::scaleOf(const DisplayInfo& display) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == display.name)
                return screen->devicePixelRatio();
    return 1.0;
}

// Converts display-local points into global device pixels. At scale 1.5 on a 1920 × 1080 display
// at (1920, 0), the rectangle (10, 10, 100, 50) becomes (1935, 15, 150, 75). No rectangle means
// the whole display.
QRect CaptureService::deviceArea(const std::optional<QRectF>& rect, const QRect& display,
                                 double scale) {
    const QRectF bounds(0, 0, display.width() / scale, display.height() / scale);
    const QRectF wanted = rect.value_or(bounds).intersected(bounds);
    // Also refuses a rectangle that lies outside the display, since its intersection is empty, and
    // one with less than a point of width or height left on it.
    if (wanted.isEmpty() || wanted.width() < 1 || wanted.height() < 1)
        throw CaptureError(CaptureError::Code::emptySelection);
    // The size is limited first, so that the upper bounds of the clamps below cannot be negative.
    // At scale 1 and a display width of 1920, x 1820.5 and width 99.5 round to 1821 and 100, and
    // the clamp moves x back to 1820.
    const int width = std::min(int(std::round(wanted.width() * scale)), display.width());
    const int height = std::min(int(std::round(wanted.height() * scale)), display.height());
    // Rounding the origin may push the far edge one pixel past the display: shift back.
    const int x = std::clamp(int(std::round(wanted.x() * scale)), 0, display.width() - width);
    const int y = std::clamp(int(std::round(wanted.y() * scale)), 0, display.height() - height);
    return QRect(display.x() + x, display.y() + y, width, height);
}

QFuture<ScreenImage> CaptureService::captureDisplay(DisplayID displayID, std::optional<QRectF> rect,
                                                    bool showsCursor) const {
    try {
        ScreenSource* source = require(source_);
        const std::optional<DisplayInfo> display = findDisplay(source, displayID);
        if (!display)
            throw CaptureError(CaptureError::Code::displayNotFound);
        const double scale = scaleOf(*display);
        const QRect area = deviceArea(rect, display->geometry, scale);
        // Only our windows over the area leave the screen for the grab: a panel beside a
        // scrolling capture's area is not taken off and put back several times a second.
        const QList<quint64> hidden = OwnWindows::toHide(includedOwnWindowNumbers(), area);
        // Copies the locals only, not this, so the service may go away while the grab runs; the
        // source must outlive it.
        return Async::run([=] {
            QImage image = source->grabArea(area, showsCursor, hidden);
            if (image.isNull())
                throw screenUnreadable();
            return ScreenImage{std::move(image), scale};
        });
    } catch (...) {
        return Async::failed<ScreenImage>(std::current_exception());
    }
}

QFuture<ScreenImage> CaptureService::captureWindow(quint32 windowID, bool includeShadow) const {
    try {
        ScreenSource* source = require(source_);
        // Uses the application-wide ratio, which Qt defines as the highest of its screens, because
        // only a window ID is known here and not its display.
        const double scale = QGuiApplication::platformName() == QLatin1String("xcb")
                                 ? qApp->devicePixelRatio()
                                 : 1.0;
        const QList<quint64> hidden = OwnWindows::toHide(includedOwnWindowNumbers());
        return Async::run([=] {
            // Starts as the general failure, so a grab that returns nothing and sets no reason is
            // reported as an unreadable screen.
            WindowGrabFailure failure = WindowGrabFailure::failed;
            std::optional<QImage> image =
                source->grabWindow(windowID, includeShadow, hidden, &failure);
            if (!image) {
                if (failure == WindowGrabFailure::gone)
                    throw CaptureError(CaptureError::Code::windowNotFound);
                throw screenUnreadable();
            }
            return ScreenImage{std::move(*image), scale};
        });
    } catch (...) {
        return Async::failed<ScreenImage>(std::current_exception());
    }
}

// An unknown display or a desktop without a picture gives an empty result, while a missing source
// gives a failed future.
QFuture<std::optional<ScreenImage>> CaptureService::captureWallpaper(DisplayID displayID) const {
    try {
        ScreenSource* source = require(source_);
        const std::optional<DisplayInfo> display = findDisplay(source, displayID);
        if (!display)
            return QtFuture::makeReadyFuture(std::optional<ScreenImage>());
        const double scale = scaleOf(*display);
        const QRect area = display->geometry;
        // The return type is spelled out because the two returns, nullopt and a ScreenImage, have
        // different types and could not be deduced.
        return Async::run([=]() -> std::optional<ScreenImage> {
            std::optional<QImage> image = source->wallpaper(area);
            if (!image)
                return std::nullopt;
            return ScreenImage{std::move(*image), scale};
        });
    } catch (...) {
        return Async::failed<std::optional<ScreenImage>>(std::current_exception());
    }
}

// Without a source there is no access.
bool CaptureService::hasScreenAccess() const {
    return source_ && source_->canReadScreen();
}

// Gives the SHA-256 of the running executable as 64 hex digits. A failure to open or read the file
// gives an empty string, which is kept for the rest of the process just like a hash.
QString CaptureService::codeIdentity() {
    // The executable of a running process cannot change under it (/proc/self/exe names the
    // file it was started from even when that is replaced), so it is hashed once.
    static const QString identity = [] {
        QFile file(QStringLiteral("/proc/self/exe"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    }();
    return identity;
}
