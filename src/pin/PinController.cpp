/*
 * Runs one pinned image: the controller owns a panel window, and the panel's child view draws the
 * image and turns mouse and key input into calls on the controller. Opening a pin registers it
 * with the window keeper and starts the dialog watcher. Zoom steps take their numbers from
 * PinGeometry, resize the panel and show a badge in the view. Both ways of closing, close() and
 * the panel's own close event, end in removeFromAll().
 */
#include "pin/PinController.h"

#include "core/TestLog.h"
#include "design/GlassSurface.h"
#include "design/HUD.h"
#include "design/Navigator.h"
#include "design/WindowKeeper.h"
#include "export/ImageExport.h"
#include "pin/PinDialogLevel.h"
#include "pin/PinGeometry.h"
#include "pin/PinPanel.h"
#include "pin/PinView.h"
#include "platform/window/FloatingWindow.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kPinKind = QStringLiteral("pin");
} // namespace

PinController* PinController::pin(WindowKeeper& windows, Navigator& navigator,
                                  const Defaults& defaults, const ScreenImage& image,
                                  const std::optional<QRectF>& near) {
    auto* controller = new PinController(windows, navigator, defaults, image, near);
    windows.keep(controller, kPinKind);
    // The watcher lifts later dialogs only while all() finds a pin, so the controller is
    // registered first.
    PinDialogLevel::pinOpened(windows);
    return controller;
}

QList<PinController*> PinController::all(const WindowKeeper& windows) {
    return windows.all<PinController>();
}

void PinController::unlockAll(const WindowKeeper& windows) {
    for (PinController* pin : all(windows))
        if (pin->isLocked_)
            pin->unlock();
}

bool PinController::anyLocked(const WindowKeeper& windows) {
    const QList<PinController*> pins = all(windows);
    return std::any_of(pins.begin(), pins.end(),
                       [](const PinController* pin) { return pin->isLocked_; });
}

PinController::PinController(WindowKeeper& windows, Navigator& navigator, const Defaults& defaults,
                             const ScreenImage& image, const std::optional<QRectF>& near)
    : windows_(&windows)
    , navigator_(navigator)
    , defaults_(defaults)
    , image_(image) {
    const QSizeF points = image_.pointSize();
    // Without any screen the pin opens at the origin at its own size.
    const QRect area = WindowKeeper::area(WindowKeeper::Placement::pointerScreen);
    // fittedZoom() would give 0 for an empty area, and the pin would shrink to a single pixel.
    zoom_ = area.isEmpty() ? 1.0 : PinGeometry::fittedZoom(points, area);
    const QRect frame = PinGeometry::openingFrame(points, zoom_, area, near);

    panel_ = new PinPanel;
    panel_->aspect = points;
    view_ = new PinView(this, image_.image, GlassSurface::translucencyAvailable(), panel_);
    // A close that comes from the window manager reaches removeFromAll() through this callback.
    panel_->onClose = [this] { removeFromAll(); };
    panel_->setGeometry(frame);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    FloatingWindow::prepare(panel_);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    // The key handling is in the view, so it needs the focus for the pin's shortcuts to work.
    view_->setFocus();
    TestLog::record("pin-shown",
                    {{"width", frame.width()}, {"height", frame.height()}, {"scale", zoom_}});
}

PinController::~PinController() {
    delete panel_;
}

// Does its work once, however often it is called. Deletion waits for the event loop because the
// call can come from a handler of the view or the panel, and the destructor deletes both while
// that handler would still be running. The keeper's QPointer turns null if the keeper is destroyed
// first, hence the check.
void PinController::removeFromAll() {
    if (!closed_) {
        closed_ = true;
        if (windows_)
            windows_->forget(this);
        TestLog::record("pin-closed");
        deleteLater();
    }
}

void PinController::close() {
    // hide() sends no close event, so onClose does not run and the removal is called explicitly.
    panel_->hide();
    removeFromAll();
}

// Takes the zoom as given: callers clamp it or pass 1. The size is computed from the image's
// points, not from the current frame, so size rounding does not add up over repeated steps.
void PinController::applyZoom(double zoom) {
    zoom_ = zoom;
    panel_->setGeometry(PinGeometry::zoomedFrame(panel_->geometry(), image_.pointSize(), zoom));
    view_->showZoomBadge(PinGeometry::percent(zoom));
    TestLog::record("pin-zoomed",
                    {{"width", panel_->width()}, {"height", panel_->height()}, {"scale", zoom_}});
}

void PinController::zoomIn() {
    applyZoom(PinGeometry::clampZoom(zoom_ * PinGeometry::keyStep));
}

// Undoes one zoomIn() unless a limit cut that step short: from 3.8 a step in stops at 4.0, and a
// step out then gives about 3.64.
void PinController::zoomOut() {
    applyZoom(PinGeometry::clampZoom(zoom_ / PinGeometry::keyStep));
}

void PinController::copy() {
    ImageExport::copyToPasteboard(image_);
    HUD::show(QStringLiteral("Copied to clipboard"), QString(),
              QStringLiteral("checkmark.circle.fill"), 1.6);
}

void PinController::save() {
    // An empty path shows no message. Passing `this` as the context keeps the continuation from
    // running once the pin is destroyed.
    ImageExport::saveWithPanel(image_, defaults_, QString(), panel_)
        .then(this, [](const std::optional<QString>& path) {
            if (path)
                HUD::show(QStringLiteral("Saved"), QFileInfo(*path).fileName(),
                          QStringLiteral("checkmark.circle.fill"), 1.6);
        });
}

void PinController::annotate() {
    navigator_.openEditor(image_);
    close();
}

void PinController::setOpacity(int percent) {
    panel_->setWindowOpacity(percent / 100.0);
}

void PinController::lock() {
    isLocked_ = true;
    panel_->setClickThrough(true);
    // A click-through panel no longer gets the mouse events that would end the hover, so the close
    // button is taken away here.
    view_->setHovering(false);
    // Without a tray there is no status menu to unlock from: the pin's key and the URL
    // command vistrel://unlock-pins do it too.
    const QString where = QSystemTrayIcon::isSystemTrayAvailable()
                              ? QStringLiteral("Unlock it from the tray icon's menu or with Ctrl+L")
                              : QStringLiteral("Unlock it with Ctrl+L or vistrel://unlock-pins");
    HUD::show(QStringLiteral("Pin locked"), where, QStringLiteral("lock.fill"), 1.6);
    TestLog::record("pin-locked");
}

void PinController::unlock() {
    isLocked_ = false;
    panel_->setClickThrough(false);
    view_->update();
    TestLog::record("pin-unlocked");
}

void PinController::move(int dx, int dy) {
    panel_->move(panel_->pos() + QPoint(dx, dy));
}

QMenu* PinController::menu() {
    auto* menu = new QMenu;
    // The menu may outlive the pin, so each action checks this guarded pointer before it calls the
    // pin.
    QPointer<PinController> self(this);
    const auto weakly = [self](void (PinController::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    menu->addAction(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")),
                    weakly(&PinController::copy));
    menu->addAction(QStringLiteral("Save As\u2026"), QKeySequence(QStringLiteral("Ctrl+S")),
                    weakly(&PinController::save));
    menu->addAction(QStringLiteral("Annotate"), weakly(&PinController::annotate));
    menu->addSeparator();
    QMenu* opacity = menu->addMenu(QStringLiteral("Opacity"));
    // Rounded because the opacity read back may differ slightly from the fraction that was set:
    // 0.749 still ticks the 75 entry.
    const int current = int(std::round(panel_->windowOpacity() * 100));
    for (int percent : {100, 75, 50, 25}) {
        QAction* item = opacity->addAction(QStringLiteral("%1%").arg(percent), [self, percent] {
            if (self)
                self->setOpacity(percent);
        });
        item->setData(percent);
        item->setCheckable(true);
        item->setChecked(percent == current);
    }
    menu->addAction(QStringLiteral("Actual Size"), QKeySequence(QStringLiteral("Ctrl+0")), [self] {
        if (self)
            self->applyZoom(1);
    });
    menu->addAction(QStringLiteral("Lock (Click Through)"), QKeySequence(QStringLiteral("Ctrl+L")),
                    weakly(&PinController::lock));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Close"), QKeySequence(QStringLiteral("Ctrl+W")),
                    weakly(&PinController::close));
    return menu;
}
