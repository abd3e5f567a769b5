#pragma once

#include "core/ScreenImage.h"
#include "platform/window/DesktopStacking.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AspectFillImageView;
class CaptureService;
class QScreen;

// Hides the desktop icons: while hidden, every screen has a cover window showing that
// screen's desktop picture (black without one) that lies above the desktop window with the
// icons and below every ordinary window, on every desktop, never focused. Display captures
// keep the covers in the picture (the hider installs the hook of the capture service it is
// handed when it is made), so screenshots and recordings show the desktop without icons. While
// hidden, the covers follow screens that come, go or change. GUI thread only.
class DesktopIconsHider : public QObject {
public:
    // Where the desktop pictures come from and the capture service whose display captures
    // keep the covers (none: no capture is told); tests hand in their own.
    struct Environment {
        std::function<QFuture<std::optional<ScreenImage>>(QScreen*)> wallpaper;
        CaptureService* capture = nullptr;
        // The pictures from `capture`, which outlives the hider, and its hook.
        static Environment system(CaptureService& capture);
    };

    explicit DesktopIconsHider(Environment environment, QObject* parent = nullptr);
    ~DesktopIconsHider() override;

    // True from hide() until show(): meant to be hidden, the covers perhaps still coming.
    bool isHidden() const { return hidden_; }

    // Shows the icons when hidden, hides them otherwise, with a HUD message.
    void toggle();
    // Covers the icons; the future ends when the covers are up and stacked above the desktop
    // windows (or a show() overtook it). The HUD message waits for both.
    QFuture<void> hide(bool announce);
    // Removes the covers at once.
    void show(bool announce);
    // Takes every screen's picture again and replaces the covers; while the pictures are
    // taken a show() wins and no cover is left behind.
    QFuture<void> rebuild();
    // The X window ids of the covers, in screen order; empty while the icons are visible.
    QList<quint32> windowNumbers() const;
    QList<AspectFillImageView*> covers() const;

private:
    void watch(QScreen* screen);
    void screensChanged();
    void removeCovers();

    Environment environment_;
    QList<QPointer<AspectFillImageView>> covers_;
    // Keeps the covers above the desktop windows for as long as they are up.
    DesktopStacking stacking_;
    bool hidden_ = false;
};
