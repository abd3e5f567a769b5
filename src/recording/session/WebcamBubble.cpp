/*
 * Shows the live camera in a floating window while the same frames feed a tap for the recording.
 * The view only paints and turns mouse input into moves and calls on the bubble, which holds the
 * geometry, the settings and the camera. show() takes a request number, waits for the camera
 * choice, places the window and then queues the opening of the camera; hide() makes that number
 * stale and queues a close behind it. Frames arrive on the reader thread, pass through the tap
 * first and reach the view through the GUI thread's event queue.
 */
#include "recording/session/WebcamBubble.h"

#include "core/Async.h"
#include "core/settings/RecordingPrefs.h"
#include "design/HUD.h"
#include "platform/capture/CameraSession.h"
#include "platform/window/FloatingWindow.h"
#include "recording/core/RecPrefs.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <algorithm>

namespace {
constexpr int kInset = 24;
constexpr double kRoundedRadius = 18;
constexpr double kBorder = 3;
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

QPainterPath shapePath(const QRectF& r, const WebcamBubble::Outline& outline) {
    QPainterPath path;
    path.addRoundedRect(r, outline.radius, outline.radius);
    return path;
}
} // namespace

// --- BubbleView ---

BubbleView::BubbleView(WebcamBubble& bubble)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , bubble_(bubble) {
    setObjectName("WebcamBubble");
    setWindowTitle(QStringLiteral("Camera"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void BubbleView::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void BubbleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const WebcamBubble::Outline outline = WebcamBubble::outline(
        RecPrefs::cameraShape(bubble_.defaults_), bubble_.isExpanded(), size());
    const QRectF r = rect();
    const QPainterPath path = shapePath(r, outline);
    p.fillPath(path, Qt::black); // seen while no picture arrives
    if (!picture_.isNull()) {
        // Mirrored, like a mirror, and filling the shape (cropped, aspect kept).
        const QImage mirrored = picture_.mirrored(true, false);
        // Scales until both sides cover the window, then centres the result so the overflow is cut
        // evenly. A 640 by 480 picture in a 200 by 200 bubble becomes about 267 by 200 and loses
        // some 33 points on the left and on the right.
        const QSizeF scaled =
            QSizeF(mirrored.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(r.center().x() - scaled.width() / 2,
                            r.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
        p.setClipPath(path);
        p.drawImage(target, mirrored);
        p.setClipping(false);
    }
    if (outline.border > 0) {
        // A pen paints half its width on either side of the path. Moving the path in by half the
        // border (1.5 of 3) and shrinking the radius by the same amount keeps the whole stroke
        // inside the window's shape.
        const double half = outline.border / 2;
        WebcamBubble::Outline inner = outline;
        inner.radius = std::max(0.0, outline.radius - half);
        p.setPen(QPen(QColor(255, 255, 255, int(0.9 * 255)), outline.border));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shapePath(r.adjusted(half, half, -half, -half), inner));
    }
}

void BubbleView::resizeEvent(QResizeEvent*) {
    // The window's own shape: without a compositor nothing outside it is drawn or clicked.
    const WebcamBubble::Outline outline = WebcamBubble::outline(
        RecPrefs::cameraShape(bubble_.defaults_), bubble_.isExpanded(), size());
    setMask(QRegion(shapePath(rect(), outline).toFillPolygon().toPolygon()));
}

// Remembers where inside the window the press landed, so the window keeps that point under the
// pointer: pressed at (510, 410) on a window at (500, 400), the offset is (10, 10), and a move to
// (530, 420) puts the window at (520, 410).
void BubbleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void BubbleView::mouseMoveEvent(QMouseEvent* event) {
    // We move the window ourselves, so dragging works with or without a window manager.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *dragOffset_);
}

void BubbleView::mouseReleaseEvent(QMouseEvent*) {
    dragOffset_.reset();
}

void BubbleView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // With no offset, moving the mouse while the second click is still held cannot drag the
        // window away from the frame that toggleFill() gives it.
        dragOffset_.reset();
        bubble_.toggleFill();
    }
}

void BubbleView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu has no parent and popup() returns at once, so it has to delete itself when it
    // closes.
    QMenu* menu = bubble_.contextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- WebcamBubble ---

WebcamBubble::WebcamBubble(std::unique_ptr<CameraSession> session, Defaults& defaults,
                           ChooseCamera chooseCamera)
    : session_(std::move(session))
    , defaults_(defaults)
    , chooseCamera_(std::move(chooseCamera))
    , picturePending_(std::make_shared<std::atomic<bool>>(false)) {
    // The stored camera ID is read at each call, so a camera picked later counts from the next
    // show().
    if (!chooseCamera_)
        chooseCamera_ = [this] {
            return MediaDevices::chooseCamera(RecPrefs::cameraID(defaults_));
        };
    cameraThread_.setMaxThreadCount(1);
    cameraWork_ = QtFuture::makeReadyFuture();
    // One reader feeds both the recording (through the tap, on the reader thread) and the
    // preview (the newest picture, on the GUI thread).
    QPointer<WebcamBubble> self(this);
    auto pending = picturePending_;
    // The tap gets each frame, whatever the GUI thread is doing. The flag lets one picture at a
    // time into the event queue: while it is set, further frames skip the preview, so a busy GUI
    // thread does not pile up images. The queued call may outlive the bubble, which is why it
    // holds the flag by shared pointer and checks `self` before using it.
    session_->setFrameHandler([this, self, pending](const CameraFrame& frame) {
        tap_.deliver(frame);
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, pending, image = frame.image] {
                pending->store(false);
                if (self)
                    self->showPicture(image);
            },
            Qt::QueuedConnection);
    });
}

WebcamBubble::~WebcamBubble() {
    // The handler uses `this` to reach the tap, and members are destroyed in reverse order, the
    // tap before the session, so the handler goes first. Opens and closes on the worker hold a raw
    // session pointer and must be finished before the session is destroyed.
    session_->setFrameHandler({});
    session_->stop();
    cameraThread_.waitForDone();
}

int WebcamBubble::side(CameraSize size) {
    switch (size) {
    case CameraSize::small:
        return 140;
    case CameraSize::large:
        return 280;
    case CameraSize::medium:
        break;
    }
    return 200;
}

// A medium bubble in a 1920 by 1080 region at the origin lands at (1696, 856): 1920 - 200 - 24 and
// 1080 - 200 - 24. The edges are computed as x + width because QRect::right() is one less.
QRect WebcamBubble::cornerFrame(const QRect& region, CameraSize size) {
    const int s = side(size);
    return QRect(region.x() + region.width() - s - kInset,
                 region.y() + region.height() - s - kInset, s, s);
}

// Going from 200 to 280 points at (1696, 856) moves the origin to (1616, 776), so the bubble grows
// up and to the left.
QRect WebcamBubble::resized(const QRect& frame, CameraSize size) {
    const int s = side(size);
    return QRect(frame.x() + frame.width() - s, frame.y() + frame.height() - s, s, s);
}

// The filled state overrides the stored shape: rounded corners and no border. For a circle the
// radius is half the shorter side, 100 for a 200 point bubble.
WebcamBubble::Outline WebcamBubble::outline(CameraShape shape, bool filled, QSize size) {
    if (filled)
        return {kRoundedRadius, 0};
    if (shape == CameraShape::roundedRect)
        return {kRoundedRadius, kBorder};
    return {std::min(size.width(), size.height()) / 2.0, kBorder};
}

QWidget* WebcamBubble::window() const {
    return view_.get();
}

bool WebcamBubble::isVisible() const {
    return view_ && view_->isVisible();
}

void WebcamBubble::show(const QRect& region) {
    region_ = region;
    // The number ties the waiting step below to this call: a later show() or hide() raises
    // `request_`, and the older step then gives up.
    const int request = ++request_;
    wantShown_ = true;
    chooseCamera_().then(this, [this, request](const MediaDevices::CameraChoice& choice) {
        // The camera was switched off (or shown again) while we waited.
        if (request != request_ || !wantShown_)
            return;
        if (choice.access == DeviceProbe::CameraAccess::denied) {
            HUD::show(QStringLiteral("Camera access denied"),
                      QStringLiteral("Add your user to the “video” group, then log in again."),
                      kWarning, 2.5);
            return;
        }
        if (!view_)
            view_ = std::make_unique<BubbleView>(*this);
        // Each show starts as a small bubble in the corner; a fill or a dragged position from the
        // last time is not kept.
        isExpanded_ = false;
        bubbleFrame_ = cornerFrame(region_, RecPrefs::cameraSize(defaults_));
        applyFrame(bubbleFrame_, false);
        if (!view_->isVisible())
            FloatingWindow::prepare(view_.get());
        view_->show();
        view_->raise();
        if (!choice.device.isEmpty())
            startCamera(choice.device, request);
    });
}

void WebcamBubble::hide() {
    // The new number stops a show() still waiting for its camera choice. If the camera is already
    // being opened, the close queued below runs after it on the single worker thread.
    ++request_;
    wantShown_ = false;
    if (view_)
        view_->hide();
    stopCamera();
}

void WebcamBubble::startCamera(const QString& device, int request) {
    CameraSession* session = session_.get();
    cameraWork_ = Async::run([session, device] { session->start(device); }, &cameraThread_);
    // Taking the future itself rather than its result makes this step run after a failure too;
    // waitForFinished() then throws the worker's exception here. `cameraWork_` stands for the
    // opening alone, not for this step.
    cameraWork_.then(this, [this, request](QFuture<void> opened) {
        try {
            opened.waitForFinished();
        } catch (const CameraError& error) {
            // The bubble stays black; say why only when the camera refused us.
            if (error.kind() == CameraError::Kind::accessDenied && request == request_)
                HUD::show(QStringLiteral("Camera access denied"), error.message(), kWarning, 2.5);
        } catch (...) {
        }
    });
}

void WebcamBubble::stopCamera() {
    CameraSession* session = session_.get();
    cameraWork_ = Async::run([session] { session->stop(); }, &cameraThread_);
    // Clears the last picture so the next show() starts black instead of with an old image.
    if (view_)
        view_->setPicture({});
}

// A picture queued before hide() can still arrive after it; it is dropped here so it does not
// bring back the image that stopCamera() cleared.
void WebcamBubble::showPicture(const QImage& picture) {
    if (view_ && wantShown_)
        view_->setPicture(picture);
}

void WebcamBubble::setSize(CameraSize size) {
    RecordingPrefs::cameraSize.set(toString(size), defaults_);
    if (!view_ || isExpanded_)
        return;
    // Starts from the window's real geometry because dragging moves the window without updating
    // `bubbleFrame_`.
    bubbleFrame_ = resized(view_->geometry(), size);
    applyFrame(bubbleFrame_, true);
}

void WebcamBubble::setShape(CameraShape shape) {
    RecordingPrefs::cameraShape.set(toString(shape), defaults_);
    if (view_)
        applyFrame(view_->geometry(), false);
}

// `isExpanded_` changes before applyFrame() in both directions, since the window shape and the
// painting read it to pick the outline.
void WebcamBubble::toggleFill() {
    if (!view_)
        return;
    if (isExpanded_) {
        isExpanded_ = false;
        applyFrame(bubbleFrame_, true);
    } else {
        bubbleFrame_ = view_->geometry(); // wherever the user dragged it
        isExpanded_ = true;
        applyFrame(region_, true);
    }
}

void WebcamBubble::applyFrame(const QRect& frame, bool animated) {
    if (!view_)
        return;
    // Two animations must not drive the geometry at once, so a running one is stopped where it is.
    // The new one has no start value and so sets out from the window's current geometry.
    auto* running = view_->findChild<QPropertyAnimation*>();
    if (running)
        running->stop();
    if (!animated || animationMs <= 0 || !view_->isVisible()) {
        view_->setGeometry(frame);
    } else {
        auto* animation = new QPropertyAnimation(view_.get(), "geometry", view_.get());
        animation->setDuration(animationMs);
        animation->setEndValue(frame);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The outline may change with the same size (shape or fill): redo the window shape.
    QResizeEvent resize(frame.size(), frame.size());
    // setGeometry() sends no resize when the size stays the same, so the event is sent by hand.
    // resizeEvent() looks at the widget's current rect(), not at the size in the event; during an
    // animation the real resizes that follow keep the shape in step.
    QCoreApplication::sendEvent(view_.get(), &resize);
    view_->update();
}

// Built anew for each click, so the check marks and the fill title match the state at that moment.
QMenu* WebcamBubble::contextMenu() {
    auto* menu = new QMenu;
    const CameraSize currentSize = RecPrefs::cameraSize(defaults_);
    for (CameraSize size : AllCases<CameraSize>::value) {
        QString title = toString(size);
        title[0] = title[0].toUpper();
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(size == currentSize);
        connect(action, &QAction::triggered, this, [this, size] { setSize(size); });
    }
    menu->addSeparator();
    const CameraShape currentShape = RecPrefs::cameraShape(defaults_);
    const std::pair<CameraShape, QString> shapes[] = {{CameraShape::circle, "Circle"},
                                                      {CameraShape::roundedRect, "Rounded"}};
    for (const auto& [shape, title] : shapes) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(shape == currentShape);
        // Copies the value into the handler: `shapes` is local and gone by the time the action
        // fires.
        connect(action, &QAction::triggered, this, [this, shape = shape] { setShape(shape); });
    }
    menu->addSeparator();
    QAction* fill = menu->addAction(isExpanded_ ? QStringLiteral("Shrink to Bubble")
                                                : QStringLiteral("Fill Recording Area"));
    connect(fill, &QAction::triggered, this, [this] { toggleFill(); });
    return menu;
}
