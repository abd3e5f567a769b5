#include "recording/session/ClickOverlay.h"

#include "core/settings/RecordingPrefs.h"
#include "design/PassThroughPanel.h"
#include "platform/input/RawInputReader.h"
#include "recording/core/CursorTracker.h"
#include "recording/core/RecPrefs.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace {

double easeOut(double progress) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

QList<CursorTracker::ScreenMap> screenMaps() {
    QList<CursorTracker::ScreenMap> maps;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect points = screen->geometry();
        maps.append(
            {QRect(points.topLeft(), (QSizeF(points.size()) * screen->devicePixelRatio()).toSize()),
             QRectF(points)});
    }
    return maps;
}

} // namespace

// The panel over the area, painting every live ring.
class ClickOverlay::View : public PassThroughPanel {
public:
    struct Ripple {
        QPointF at; // panel coordinates
        QElapsedTimer age;
    };
    explicit View(const Defaults& defaults)
        : defaults(defaults) {}

    const Defaults& defaults;
    QList<Ripple> ripples;

    // The ring of one ripple now, and whether it is still drawn.
    QRectF ringRect(const Ripple& ripple, Frame* frame) const {
        *frame = frameAt(ripple.age.elapsed() / 1000.0);
        const double d = diameter(defaults) * frame->scale;
        return QRectF(ripple.at - QPointF(d / 2, d / 2), QSizeF(d, d));
    }

    // The pixels one ring covers where it cannot be blended: a disc, or for the outline
    // style only the ring itself, so that the screen shows through its middle.
    QRegion cover(const QRectF& ring, bool outline) const {
        QRegion region(ring.adjusted(-2, -2, 2, 2).toAlignedRect(), QRegion::Ellipse);
        if (outline && ring.width() > 8)
            region -= QRegion(ring.adjusted(2, 2, -2, -2).toAlignedRect(), QRegion::Ellipse);
        return region;
    }

    QRegion drawn() const {
        const bool outline = RecPrefs::clickStyle(defaults) == ClickStyle::outline;
        QRegion region;
        for (const Ripple& ripple : ripples) {
            Frame frame;
            const QRectF ring = ringRect(ripple, &frame);
            if (frame.opacity > 0)
                region += cover(ring, outline);
        }
        return region;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor color = RecPrefs::clickColor(defaults);
        const bool outline = RecPrefs::clickStyle(defaults) == ClickStyle::outline;
        if (!translucent()) {
            // The window is cut to the rings' pixels as they were at the last tick; the rings
            // have grown a little by this paint, so every pixel is painted, none left black.
            p.fillRect(rect(), color);
            return;
        }
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Ripple& ripple : std::as_const(ripples)) {
            Frame frame;
            const QRectF ring = ringRect(ripple, &frame);
            if (frame.opacity <= 0)
                continue;
            p.setOpacity(frame.opacity);
            QColor fill = color, stroke = color;
            fill.setAlphaF(0.45f);
            stroke.setAlphaF(0.9f);
            const double width = outline ? 3 : 2;
            p.setPen(QPen(stroke, width));
            p.setBrush(outline ? QBrush(Qt::NoBrush) : QBrush(fill));
            // The stroke is centred on the ring's edge, as a shape layer draws it.
            p.drawEllipse(ring);
        }
    }
};

ClickOverlay::ClickOverlay(const QRectF& region, const Defaults& defaults)
    : ClickOverlay(region, defaults, RawInputReader::open(RawInputReader::buttons)) {}

ClickOverlay::ClickOverlay(const QRectF& region, const Defaults& defaults,
                           std::unique_ptr<RawInputReader> reader)
    : region_(region)
    , reader_(std::move(reader))
    , timer_(new QTimer(this))
    , view_(new View(defaults)) {
    view_->setObjectName(QStringLiteral("clickOverlay"));
    view_->setGeometry(region.toAlignedRect());
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    view_->showDrawn({});
    if (reader_) {
        notifier_ = new QSocketNotifier(reader_->fileDescriptor(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readInput(); });
    }
}

ClickOverlay::~ClickOverlay() {
    close();
    delete view_;
}

void ClickOverlay::close() {
    closed_ = true;
    if (notifier_)
        notifier_->setEnabled(false);
    reader_.reset();
    timer_->stop();
    view_->ripples.clear();
    view_->hide();
}

PassThroughPanel* ClickOverlay::panel() const {
    return view_;
}

quint32 ClickOverlay::windowNumber() const {
    return quint32(view_->winId());
}

int ClickOverlay::rippleCount() const {
    return int(view_->ripples.size());
}

double ClickOverlay::diameter(const Defaults& defaults) {
    return std::max(16.0, RecordingPrefs::clickSize.value(defaults));
}

bool ClickOverlay::ripples(int button) {
    return button == 1 || button == 2 || button == 3 || button == 8 || button == 9;
}

ClickOverlay::Frame ClickOverlay::frameAt(double age) {
    if (age < 0 || age >= kLifetime)
        return {1, 0};
    const double t = kLifetime * easeOut(age / kLifetime); // the ring's eased time
    Frame frame;
    frame.scale = 0.35 + 0.65 * std::min(1.0, t / 0.25);
    frame.opacity = t < 0.15 ? 1.0 : std::max(0.0, 1.0 - (t - 0.15) / 0.25);
    return frame;
}

void ClickOverlay::readInput() {
    if (!reader_)
        return;
    // Reading the pointer may take further events off the connection: read until none is left.
    for (int round = 0; round < 8; ++round) {
        const std::vector<RawInputEvent> events = reader_->readPending();
        if (events.empty())
            return;
        for (const RawInputEvent& event : events) {
            if (event.kind != RawInputEvent::Kind::buttonPress || !ripples(int(event.code)))
                continue;
            // Where the pointer is now, as the press is handled.
            if (const auto at = reader_->pointer())
                press(int(event.code), CursorTracker::toGlobal(*at, screenMaps()));
        }
    }
}

void ClickOverlay::press(int button, QPointF at) {
    if (closed_ || !ripples(button) || !region_.contains(at))
        return;
    View::Ripple ripple;
    ripple.at = at - region_.topLeft();
    ripple.age.start();
    view_->ripples.append(ripple);
    tick();
    timer_->start();
}

void ClickOverlay::tick() {
    view_->ripples.erase(
        std::remove_if(view_->ripples.begin(), view_->ripples.end(),
                       [](const View::Ripple& r) { return r.age.elapsed() >= kLifetime * 1000; }),
        view_->ripples.end());
    if (view_->ripples.isEmpty())
        timer_->stop();
    // Unblended rings are one solid colour: pixels a growing ring uncovers show it at once.
    view_->fillUncoveredWith(RecPrefs::clickColor(view_->defaults));
    view_->showDrawn(view_->drawn());
    view_->update();
}
