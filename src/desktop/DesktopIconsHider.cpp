#include "desktop/DesktopIconsHider.h"

#include "capture/CaptureService.h"
#include "core/ScreenGeometry.h"
#include "design/HUD.h"
#include "desktop/AspectFillImageView.h"
#include "platform/window/FloatingWindow.h"

#include <QGuiApplication>
#include <QPromise>
#include <QScreen>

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
    if (environment_.capture)
        environment_.capture->setIncludedOwnWindowNumbers(
            [self] { return self ? self->windowNumbers() : QList<quint32>(); });
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watch(screen);
            screensChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { screensChanged(); });
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }
}

DesktopIconsHider::~DesktopIconsHider() {
    removeCovers();
}

void DesktopIconsHider::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { screensChanged(); });
}

void DesktopIconsHider::screensChanged() {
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
        if (announce && hidden_)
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
    for (const QPointer<AspectFillImageView>& cover : std::as_const(covers_))
        if (cover) {
            cover->hide();
            cover->deleteLater();
        }
    covers_.clear();
}

QFuture<void> DesktopIconsHider::rebuild() {
    struct Pictures {
        QList<QPointer<QScreen>> screens;
        QList<std::optional<ScreenImage>> images;
        int remaining = 0;
        QPromise<void> done;
    };
    auto pictures = std::make_shared<Pictures>();
    pictures->done.start();
    QFuture<void> future = pictures->done.future();

    const auto place = [this, pictures] {
        // The pictures were taken while the old covers were still up.
        removeCovers();
        if (hidden_) {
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
                    image.setDevicePixelRatio(picture->scale > 0 ? picture->scale : 1);
                    cover->setImage(image);
                }
                FloatingWindow::prepareBelow(cover);
                cover->show();
                FloatingWindow::lowerToDesktop(cover);
                covers_.append(cover);
            }
        }
        pictures->done.finish();
    };

    const QList<QScreen*> screens = QGuiApplication::screens();
    pictures->remaining = int(screens.size());
    if (screens.isEmpty() || !environment_.wallpaper) {
        place();
        return future;
    }
    for (QScreen* screen : screens) {
        pictures->screens.append(screen);
        pictures->images.append(std::nullopt);
    }
    const auto arrived = [pictures, place] {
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
