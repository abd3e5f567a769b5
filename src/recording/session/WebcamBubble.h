#pragma once

#include "recording/core/CameraFrameTap.h"
#include "recording/core/MediaDevices.h"
#include "recording/core/RecordingOptions.h"

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CameraSession;
class Defaults;
class QMenu;
class WebcamBubble;

// The bubble's window: frameless, above other windows, never focused. It paints the camera
// mirrored, cut to a circle or rounded square (by a window shape, so it needs no
// compositor), and turns the mouse into dragging, fill toggling and the context menu.
class BubbleView : public QWidget {
public:
    explicit BubbleView(WebcamBubble& bubble);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WebcamBubble& bubble_;
    QImage picture_;
    std::optional<QPoint> dragOffset_;
};

// The floating live camera picture over the recorded area. In an ordinary recording it is
// captured with the screen; in a Studio recording its frames go through frameTap() to the
// camera recorder instead. One bubble serves every recording: it keeps its window, camera
// session and tap, and only hides and closes the camera between recordings.
//
// Geometry is in global points, top-left origin. GUI thread only; the camera opens and
// closes on the bubble's own worker, one step after the other.
class WebcamBubble : public QObject {
public:
    // Which camera to show and whether it may be opened; by default MediaDevices'.
    using ChooseCamera = std::function<QFuture<MediaDevices::CameraChoice>()>;

    // `defaults` keep the bubble's size, shape and camera; they must outlive it.
    WebcamBubble(std::unique_ptr<CameraSession> session, Defaults& defaults,
                 ChooseCamera chooseCamera = {});
    ~WebcamBubble() override;

    // Side of the square bubble for a size: 140, 200 or 280 points.
    static int side(CameraSize size);
    // The bubble's frame in `region`: 24 points in from its right and bottom edges.
    static QRect cornerFrame(const QRect& region, CameraSize size);
    // The frame of a new size that keeps `frame`'s right and bottom edges.
    static QRect resized(const QRect& frame, CameraSize size);
    // Corner radius and border width of the shape in a frame of `size`.
    struct Outline {
        double radius = 0;
        double border = 0;
    };
    static Outline outline(CameraShape shape, bool filled, QSize size);

    // Shows the bubble in the bottom-right corner of `region` (the recorded area) at the
    // stored size and opens the camera. Access is checked first: a refused camera shows
    // "Camera access denied"; no camera gives the black bubble. A hide() before the check
    // or the camera finished wins: nothing is shown and the camera stays closed.
    void show(const QRect& region);
    // Hides the window and closes the camera (its light goes off).
    void hide();
    // Stores the size under "recCameraSize" and resizes the bubble unless it fills the area.
    void setSize(CameraSize size);
    // Stores the shape under "recCameraShape" and redraws the outline.
    void setShape(CameraShape shape);
    // Fills the recorded area, or shrinks back to the frame from before.
    void toggleFill();
    // The right-click menu: sizes, shapes and the fill toggle (the caller owns it).
    QMenu* contextMenu();

    QWidget* window() const;
    bool isVisible() const;
    bool isExpanded() const { return isExpanded_; }
    QRect region() const { return region_; }
    QRect bubbleFrame() const { return bubbleFrame_; }
    CameraFrameTap& frameTap() { return tap_; }
    CameraSession& session() const { return *session_; }
    // The camera open or close under way; tests wait for it.
    QFuture<void> cameraWork() const { return cameraWork_; }

    // Animation of frame changes, in milliseconds; tests set 0.
    static inline int animationMs = 180;

private:
    friend class BubbleView;
    void applyFrame(const QRect& frame, bool animated);
    void startCamera(const QString& device, int request);
    void stopCamera();
    void showPicture(const QImage& picture);

    std::unique_ptr<CameraSession> session_;
    Defaults& defaults_;
    ChooseCamera chooseCamera_;
    CameraFrameTap tap_;
    QThreadPool cameraThread_; // one thread: opens and closes happen in call order
    QFuture<void> cameraWork_;
    std::unique_ptr<BubbleView> view_;
    QRect region_;
    bool isExpanded_ = false;
    QRect bubbleFrame_;
    // Every show and hide takes the next number; work that waited goes on only when it is
    // still the latest request and that was a show.
    int request_ = 0;
    bool wantShown_ = false;
    // One picture on its way to the GUI thread at a time; later ones replace it.
    std::shared_ptr<std::atomic<bool>> picturePending_;
};
