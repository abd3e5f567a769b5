/*
 * Swaps the visible desktop for cover windows and back. hide() and a change of screens lead to
 * rebuild(), which asks for one picture per screen, waits until each request has succeeded or
 * failed, then replaces the old covers in a single step and waits for the stacking. hidden_ is the
 * wish and covers_ the result, so the two can differ while pictures are on their way. Steps that
 * run later look at hidden_ again, because a show() may have come in between.
 */
#include "desktop/DesktopIconsHider.h"

#include "capture/core/CaptureService.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "design/HUD.h"
#include "desktop/AspectFillImageView.h"
#include "platform/window/FloatingWindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QTimer>

namespace {
// How long the window manager gets to put new covers above the desktop windows before the
// covers count as up anyway (a manager that ignores restack requests).
constexpr int placingLimitMs = 5000;
} // namespace

DesktopIconsHider::Environment DesktopIconsHider::Environment::system(CaptureService& capture) {
    Environment env;
    env.wallpaper = [&capture](QScreen* screen) {
        return capture.captureWallpaper(ScreenGeometry::displayID(screen));
    };
    env.capture = &capture;
    return env;
}

DesktopIconsHider::DesktopIconsHider(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment)) {
    // The hook may outlive the hider: once it is gone, no cover is included.
    QPointer<DesktopIconsHider> self(this);
    // Window numbers are looked up at the time of the call, so a capture gets the covers that
    // exist then, not those of the moment the hook was set.
    if (environment_.capture)
        environment_.capture->setIncludedOwnWindowNumbers(
            [self] { return self ? self->windowNumbers() : QList<quint32>(); });
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watch(screen);
            screensChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { screensChanged(); });
        // screenAdded reports only later arrivals, so the screens already present are watched
        // here.
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }
    connect(&stacking_, &DesktopStacking::placed, this,
            [] { TestLog::record(QStringLiteral("desktop-covers-placed")); });
}

// The covers have no parent widget, so nothing else would delete them along with the hider.
DesktopIconsHider::~DesktopIconsHider() {
    removeCovers();
}

void DesktopIconsHider::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { screensChanged(); });
}

void DesktopIconsHider::screensChanged() {
    // With the icons visible there is nothing to update: the next hide() reads the screens afresh.
    if (hidden_)
        rebuild();
}

void DesktopIconsHider::toggle() {
    if (hidden_)
        show(true);
    else
        hide(true);
}

QFuture<void> DesktopIconsHider::hide(bool announce) {
    hidden_ = true;
    return rebuild().then(this, [this, announce] {
        if (!hidden_)
            return;
        // The future also ends when the time limit runs out, so its end alone does not prove the
        // covers are in place; the HUD must not claim it.
        if (!stacking_.inPlace()) {
            qWarning("The desktop covers are not above the desktop windows.");
            return;
        }
        if (announce)
            HUD::show(QStringLiteral("Desktop icons hidden"), QString(),
                      QStringLiteral("eye.slash.fill"), 1.6);
    });
}

void DesktopIconsHider::show(bool announce) {
    hidden_ = false;
    removeCovers();
    if (announce)
        HUD::show(QStringLiteral("Desktop icons visible"), QString(), QStringLiteral("eye.fill"),
                  1.6);
}

void DesktopIconsHider::removeCovers() {
    // The stacking lets go of the covers first, before they are hidden and queued for deletion.
    stacking_.keep({});
    for (const QPointer<AspectFillImageView>& cover : std::as_const(covers_))
        if (cover) {
            cover->hide();
            // Deletion waits for the event loop, so a cover is not destroyed while one of its own
            // events may still be running.
            cover->deleteLater();
        }
    covers_.clear();
}

QFuture<void> DesktopIconsHider::rebuild() {
    // State of a single rebuild() run, shared by its callbacks and kept alive by them after the
    // function returns. images[i] belongs to screens[i]. Overlapping runs each have their own, and
    // each ends its own future.
    struct Pictures {
        QList<QPointer<QScreen>> screens;
        QList<std::optional<ScreenImage>> images;
        int remaining = 0;
        QPromise<void> done;
        bool finished = false;
    };
    auto pictures = std::make_shared<Pictures>();
    pictures->done.start();
    QFuture<void> future = pictures->done.future();

    // The covers are up once they lie above the desktop windows (or the manager had its time).
    const auto finish = [this, pictures] {
        // Both the placed signal and the timer may call this; only the first call may end the
        // promise.
        if (std::exchange(pictures->finished, true))
            return;
        TestLog::record(QStringLiteral("desktop-covers"),
                        {{"count", int(covers().size())}, {"stacked", stacking_.inPlace()}});
        pictures->done.finish();
    };
    const auto place = [this, pictures, finish] {
        // The pictures were taken while the old covers were still up.
        removeCovers();
        // After a show() during the captures no covers are made, yet finish still runs below so
        // that whoever holds the future is not left waiting.
        if (hidden_) {
            // The screens are read again, since they may have changed during the captures. One
            // that was not asked for a picture finds no match and gets a black cover; one that is
            // gone has become a null pointer and matches nothing.
            for (QScreen* screen : QGuiApplication::screens()) {
                std::optional<ScreenImage> picture;
                for (qsizetype i = 0; i < pictures->screens.size(); ++i)
                    if (pictures->screens[i] == screen)
                        picture = pictures->images[i];
                auto* cover = new AspectFillImageView(
                    nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                                 Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
                cover->setObjectName(QStringLiteral("desktopCover"));
                cover->setWindowTitle(QStringLiteral("Vistrel desktop cover"));
                cover->setScreen(screen);
                cover->setGeometry(screen->geometry());
                if (picture && !picture->image.isNull()) {
                    QImage image = picture->image;
                    // The ratio turns pixels into points: a 3840 × 2160 picture of scale 2 counts
                    // as 1920 × 1080. A scale of zero or less falls back to 1.
                    image.setDevicePixelRatio(picture->scale > 0 ? picture->scale : 1);
                    cover->setImage(image);
                }
                FloatingWindow::prepareBelow(cover);
                cover->show();
                covers_.append(cover);
            }
            const QList<AspectFillImageView*> shown = covers();
            stacking_.keep(QList<QWidget*>(shown.begin(), shown.end()));
            // Covers already in place need no signal. Otherwise the first of the signal and the
            // timer ends the run, so a window manager that never restacks cannot hold the future
            // open.
            if (!stacking_.inPlace()) {
                connect(&stacking_, &DesktopStacking::placed, this, finish,
                        Qt::SingleShotConnection);
                QTimer::singleShot(placingLimitMs, this, finish);
                return;
            }
        }
        finish();
    };

    const QList<QScreen*> screens = QGuiApplication::screens();
    pictures->remaining = int(screens.size());
    // No picture will arrive here, so no countdown would ever reach zero: the covers are placed at
    // once, black.
    if (screens.isEmpty() || !environment_.wallpaper) {
        place();
        return future;
    }
    // Both lists are filled before the first request, because a future that is already done could
    // deliver its picture early and needs its slot.
    for (QScreen* screen : screens) {
        pictures->screens.append(screen);
        pictures->images.append(std::nullopt);
    }
    const auto arrived = [pictures, place] {
        // Failures count as well as pictures. With two screens the count goes 2, 1, 0, and only
        // the last arrival places the covers, so all screens change together.
        if (--pictures->remaining == 0)
            place();
    };
    for (qsizetype i = 0; i < screens.size(); ++i)
        environment_.wallpaper(screens[i])
            .then(this,
                  [pictures, i, arrived](std::optional<ScreenImage> picture) {
                      pictures->images[i] = std::move(picture);
                      arrived();
                  })
            .onFailed(this, [arrived] { arrived(); }); // a black cover
    return future;
}

QList<quint32> DesktopIconsHider::windowNumbers() const {
    QList<quint32> numbers;
    // winId() would create a native window for a cover that has none yet; the attribute test keeps
    // this query free of that side effect.
    for (const QPointer<AspectFillImageView>& cover : covers_)
        if (cover && cover->testAttribute(Qt::WA_WState_Created))
            numbers.append(quint32(cover->winId()));
    return numbers;
}

QList<AspectFillImageView*> DesktopIconsHider::covers() const {
    QList<AspectFillImageView*> list;
    for (const QPointer<AspectFillImageView>& cover : covers_)
        if (cover)
            list.append(cover);
    return list;
}
