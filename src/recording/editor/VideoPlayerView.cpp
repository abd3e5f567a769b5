/*
 * Shows one video by decoding frames on workers and painting the latest one. The constructor opens
 * the file on a worker, and opened() then makes the clock; until that, play(), pause() and seek()
 * do nothing. While playing, a timer reads the clock and asks for the frame at its position.
 * requestFrame() lets one decode run at a time and remembers only the newest request, which
 * frameDecoded() starts next. A confirmed trim sets start_ and end_, which play() and tick()
 * follow.
 */
#include "recording/editor/VideoPlayerView.h"

#include "core/Async.h"
#include "design/DS.h"
#include "design/controls/ToolButton.h"
#include "export/MediaExport.h"
#include "platform/media/MediaError.h"
#include "recording/editor/VideoTimeline.h"
#include "util/PlaybackClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

namespace {
constexpr int kTickMs = 15;         // how often a playing view looks at the clock
constexpr int kControlsHeight = 40; // the control row under the picture
} // namespace

// The decoder of one view. Only one request is out at a time; the mutex keeps a late task
// of a closed view from meeting the next one.
struct FrameWorker {
    std::mutex mutex;
    // Opened and used only in worker tasks that hold the mutex; null until the file is open.
    std::unique_ptr<MediaReader> reader;
};

VideoPlayerView::VideoPlayerView(const QString& path, QWidget* parent)
    : QWidget(parent)
    , path_(path)
    , worker_(std::make_shared<FrameWorker>())
    , pool_(QThreadPool::globalInstance())
    , timer_(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the background, so paintEvent() has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 180);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &VideoPlayerView::tick);

    controls_ = new QWidget(this);
    controls_->setFixedHeight(kControlsHeight);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(8);
    playButton_ = new ToolButton(QStringLiteral("play.fill"), QStringLiteral("Play"), false, false,
                                 28, controls_);
    timeLabel_ = new QLabel(controls_);
    timeLabel_->setFont(DS::monospacedFont(11));
    timeline_ = new VideoTimeline(controls_);
    cancelTrim_ = new QPushButton(QStringLiteral("Cancel"), controls_);
    confirmTrim_ = new QPushButton(QStringLiteral("Trim"), controls_);
    confirmTrim_->setDefault(true);
    cancelTrim_->hide();
    confirmTrim_->hide();
    row->addWidget(playButton_);
    row->addWidget(timeLabel_);
    row->addWidget(timeline_, 1);
    row->addWidget(cancelTrim_);
    row->addWidget(confirmTrim_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps the upper part free; the picture is painted there by the view itself.
    layout->addStretch(1);
    layout->addWidget(controls_);

    connect(playButton_, &QAbstractButton::clicked, this,
            [this] { isPlaying() ? pause() : play(); });
    connect(timeline_, &VideoTimeline::seekRequested, this, &VideoPlayerView::seek);
    connect(cancelTrim_, &QPushButton::clicked, this, [this] { finishTrimming(false); });
    connect(confirmTrim_, &QPushButton::clicked, this, [this] { finishTrimming(true); });
    updateControls();

    // The task shares ownership of the decoder and does not touch the view, so the view can be
    // closed while the file is being opened. The continuation is bound to the view and is dropped
    // with it.
    Async::run([worker = worker_, path]() -> std::optional<MediaProbe> {
        std::lock_guard lock(worker->mutex);
        try {
            worker->reader = MediaReader::open(path);
        } catch (const MediaError&) {
            return std::nullopt;
        }
        // A file with sound but no picture counts as unplayable.
        if (!worker->reader->probe().hasVideo)
            return std::nullopt;
        return worker->reader->probe();
    }).then(this, [this](const std::optional<MediaProbe>& probe) { opened(probe); });
}

VideoPlayerView::~VideoPlayerView() = default;

void VideoPlayerView::opened(const std::optional<MediaProbe>& probe) {
    probe_ = probe;
    loaded_ = true;
    if (probe_) {
        clock_ = std::make_unique<PlaybackClock>(probe_->hasAudio ? path_ : QString());
        // Applies a mute that was set before the clock existed.
        clock_->setMuted(muted_);
        timeline_->setDuration(probe_->duration);
        requestFrame(0);
    }
    updateControls();
    // Emitted last, so listeners find the probe, the clock and the controls in their final state.
    Q_EMIT loaded();
}

bool VideoPlayerView::isPlaying() const {
    return clock_ && clock_->isPlaying();
}

double VideoPlayerView::position() const {
    return clock_ ? clock_->position() : 0;
}

// With a range of 2 s to 5 s, playing from 4.995 s or from 1 s starts at 2 s, while playing from 3
// s goes on from there.
void VideoPlayerView::play() {
    if (!clock_ || isPlaying())
        return;
    // At the end of the range, playing starts over from its beginning.
    if (position() >= rangeEnd() - 0.01 || position() < rangeStart())
        clock_->seek(rangeStart());
    clock_->play();
    timer_->start();
    updateControls();
}

void VideoPlayerView::pause() {
    if (!clock_ || !isPlaying())
        return;
    clock_->pause();
    timer_->stop();
    // The last tick may lie a few milliseconds back, so the frame at the exact stopping point is
    // fetched.
    requestFrame(position());
    updateControls();
}

void VideoPlayerView::seek(double seconds) {
    if (!clock_)
        return;
    // Limited to the media, not to the trimmed range. A position outside the range is corrected
    // when play() is next called.
    clock_->seek(std::clamp(seconds, 0.0, duration()));
    requestFrame(position());
    updateControls();
}

void VideoPlayerView::setMuted(bool muted) {
    muted_ = muted;
    if (clock_)
        clock_->setMuted(muted);
}

// The timer does not advance the position, it only reads the clock, so late ticks skip pictures
// without slowing playback. A tick can also land past the end: at 5.01 s with an end of 5 s, the
// clock is stopped and set back to 5 s.
void VideoPlayerView::tick() {
    const double now = position();
    if (now >= rangeEnd()) {
        clock_->pause();
        clock_->seek(rangeEnd());
        timer_->stop();
    }
    requestFrame(position());
    updateControls();
}

void VideoPlayerView::requestFrame(double seconds) {
    if (!probe_)
        return;
    // If 1.1 s and then 1.2 s are asked for during a decode, only 1.2 s is kept. Slow decoding
    // thus drops frames instead of queueing them.
    if (decoding_) {
        wanted_ = seconds;
        return;
    }
    decoding_ = true;
    // Frames are decoded at the size they are shown (never above the natural size), so a
    // large recording costs no more than the window it plays in.
    const QSize display =
        probe_->rotation % 180 ? probe_->naturalSize.transposed() : probe_->naturalSize;
    // Measured in device pixels. For a 1920 x 1080 video in a 960 x 540 picture, a pixel ratio of
    // 1 asks for 960 x 540. A ratio of 2 reaches the natural size, so no size is passed, as when
    // the picture area is empty.
    QSize size = display.scaled(pictureRect().size() * devicePixelRatioF(), Qt::KeepAspectRatio);
    if (size.width() >= display.width() || size.isEmpty())
        size = QSize();
    Async::run([worker = worker_, seconds, size]() -> std::optional<QImage> {
        std::lock_guard lock(worker->mutex);
        return worker->reader ? worker->reader->frameAt(seconds, size) : std::nullopt;
    }).then(this, [this](const std::optional<QImage>& frame) { frameDecoded(frame); });
}

void VideoPlayerView::frameDecoded(const std::optional<QImage>& frame) {
    // Must be cleared before the waiting request is started below, or requestFrame() would only
    // store it again.
    decoding_ = false;
    // A failed decode leaves the previous picture in place.
    if (frame)
        frame_ = *frame;
    update(pictureRect());
    if (wanted_) {
        const double next = *wanted_;
        wanted_.reset();
        requestFrame(next);
    }
}

void VideoPlayerView::waitForFrame(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Also covers the time before the file is opened. After the timeout it returns without
    // reporting anything.
    while ((!loaded_ || decoding_ || wanted_) && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool VideoPlayerView::canBeginTrimming() const {
    return probe_ && duration() > 0 && !isTrimming();
}

void VideoPlayerView::beginTrimming(std::function<void(bool)> done) {
    if (!canBeginTrimming())
        return;
    pause();
    // The stored callback is also the flag behind isTrimming(), so `done` must not be empty.
    trimDone_ = std::move(done);
    timeline_->setHandles(rangeStart(), rangeEnd());
    timeline_->setTrimming(true);
    // Return and Esc reach keyPressEvent() only if the view has the focus.
    setFocus(Qt::OtherFocusReason);
    updateControls();
}

void VideoPlayerView::setTrimHandles(double start, double end) {
    if (isTrimming())
        timeline_->setHandles(start, end);
}

void VideoPlayerView::finishTrimming(bool confirmed) {
    if (!isTrimming())
        return;
    if (confirmed) {
        const double a = timeline_->handleStart();
        const double b = timeline_->handleEnd();
        // A handle at the media's own end is stored as no limit: in a 10 s video, handles at 0 and
        // 6 s give no start and an end of 6 s.
        start_ = a > 0 ? std::optional<double>(a) : std::nullopt;
        end_ = b < duration() ? std::optional<double>(b) : std::nullopt;
        if (position() < rangeStart() || position() > rangeEnd())
            seek(rangeStart());
    }
    timeline_->setTrimming(false);
    // The callback is moved out and the flag cleared before the call, so the controls already show
    // the normal state and the callback may begin another trim. A moved-from function is not sure
    // to be empty, hence the explicit null.
    auto done = std::move(trimDone_);
    trimDone_ = nullptr;
    updateControls();
    done(confirmed);
}

void VideoPlayerView::keyPressEvent(QKeyEvent* event) {
    if (isTrimming() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        finishTrimming(true);
        return;
    }
    if (isTrimming() && event->key() == Qt::Key_Escape) {
        finishTrimming(false);
        return;
    }
    // Space is held back during a trim, just as the play button is disabled then.
    if (event->key() == Qt::Key_Space && !isTrimming()) {
        isPlaying() ? pause() : play();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoPlayerView::updateControls() {
    const bool ready = clock_ != nullptr;
    playButton_->setEnabled(ready && !isTrimming());
    playButton_->setSymbol(isPlaying() ? QStringLiteral("pause.fill")
                                       : QStringLiteral("play.fill"));
    playButton_->setToolTip(isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    timeline_->setPosition(position());
    cancelTrim_->setVisible(isTrimming());
    confirmTrim_->setVisible(isTrimming());
    if (probe_)
        timeLabel_->setText(MediaExport::durationString(position()) + QStringLiteral(" / ") +
                            MediaExport::durationString(duration()));
    else
        timeLabel_->setText(QStringLiteral("–:–– / –:––"));
}

QRect VideoPlayerView::pictureRect() const {
    return QRect(0, 0, width(), std::max(0, height() - kControlsHeight));
}

void VideoPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A paused picture is decoded again for its new size; during playback the next tick does this.
    if (probe_ && !isPlaying())
        requestFrame(position());
}

void VideoPlayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g850);
    const QRect picture = pictureRect();
    p.fillRect(picture, Qt::black);
    if (frame_.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the frame into the picture area and centres it on black. A 1920 x 1080 frame in 1000 x
    // 600 becomes 1000 x 562.5, with 18.75 left above and below. After a resize the old frame is
    // stretched this way until the new one arrives.
    QSizeF shown = QSizeF(frame_.size()).scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), shown);
    target.moveCenter(QRectF(picture).center());
    p.drawImage(target, frame_);
}
