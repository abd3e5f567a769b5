#pragma once

#include "core/ScreenImage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>

class Defaults;
class Navigator;
class QMenu;
class PinPanel;
class PinView;
class WindowKeeper;

// One pinned image floating above the user's windows: it can be dragged, zoomed with the
// wheel, a pinch or the keyboard, made translucent, locked so that clicks pass through,
// copied, saved, opened in the editor and closed. The window keeper holds every open pin
// until it closes. GUI thread only.
class PinController : public QObject {
public:
    // Opens a pin for the image, kept by `windows`: centred on the screen under the pointer,
    // or with its top-left corner at `near`'s (global coordinates). "Annotate" opens the
    // editor through `navigator`; "Save" starts in the save folder of `defaults`. Both must
    // outlive the pin.
    static PinController* pin(WindowKeeper& windows, Navigator& navigator, const Defaults& defaults,
                              const ScreenImage& image,
                              const std::optional<QRectF>& near = std::nullopt);
    // The open pins of `windows`, in opening order.
    static QList<PinController*> all(const WindowKeeper& windows);
    // Lets every locked pin take the mouse again.
    static void unlockAll(const WindowKeeper& windows);
    // Whether any open pin is locked.
    static bool anyLocked(const WindowKeeper& windows);

    ~PinController() override;

    const ScreenImage& image() const { return image_; }
    PinPanel* panel() const { return panel_; }
    PinView* view() const { return view_; }
    bool isLocked() const { return isLocked_; }
    double zoom() const { return zoom_; }

    // Hides the pin and takes it out of all(); it is deleted later.
    void close();
    // Sets the zoom about the window's centre and shows the percentage.
    void applyZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void copy();
    void save();
    void annotate();
    // Opacity in percent (100, 75, 50, 25).
    void setOpacity(int percent);
    void lock();
    void unlock();
    void move(int dx, int dy);
    // The context menu, built fresh each time (the caller owns it).
    QMenu* menu();

private:
    PinController(WindowKeeper& windows, Navigator& navigator, const Defaults& defaults,
                  const ScreenImage& image, const std::optional<QRectF>& near);
    void removeFromAll();

    QPointer<WindowKeeper> windows_;
    Navigator& navigator_;
    const Defaults& defaults_;
    ScreenImage image_;
    PinPanel* panel_;
    PinView* view_;
    bool isLocked_ = false;
    bool closed_ = false;
    double zoom_ = 1;
};
