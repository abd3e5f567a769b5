// Runs the capture sources of a screen recording on their own, for end-to-end tests and the
// capture bench. Areas are points of the primary display; lines go to standard output.
//   frames <x> <y> <w> <h> <fps> <seconds> [--no-cursor] [--save <png>] [--output <id>]
//          (--output: another display id than the primary's) prints "size <w>x<h>", "complete
//          <n>", "idle <n>" (and saves the last complete frame), or "error <message>" and exits 2
//          when the source cannot start.
//   own <x> <y> <w> <h>
//          shows a HUD message, a tool window (red) and a window named for inclusion (green)
//          of ours over the area and records 2 s; then hides the first two and records 1 s.
//          Prints "composed <0|1>" for each run, "differing <share>" (pixels that differ
//          between the two runs' last frames), "tool <r,g,b>" and "included <r,g,b>" (the
//          colours at those windows' centres in the first run).
//   leftout <x> <y> <w> <h>
//          records the area for 2.5 s with windows of ours in magenta that must stay out of
//          every frame: a card (managed, as the quick-access cards are) and a round window
//          (as the camera bubble) over the area from the start, a card shown over it during
//          the recording, one sliding in from beside the area and repainting as it goes, and
//          the first card hidden half-way. Prints "frames <n>", "magenta <frames holding a
//          magenta pixel>", "first <index of the first such frame, -1 for none>" and "under
//          <r,g,b>" (the last frame's colour where the first card was).
//   cursor <x> <y> <w> <h>
//          records the area with the pointer drawn (the test parks it inside); once the first
//          frame is in, maps an input-only window under the pointer whose cursor is another
//          image (the cursor font's watch), and records until a frame taken after that has
//          come. Prints "frames <n>" and "cursor differing <n>": pixels within 24 of the
//          pointer that differ between the first frame and the last.
//   window <x> <y> <w> <h> <#rrggbb> [--animate] [--stall <ms>]
//          an override-redirect window of another process; --animate repaints it 60 times
//          a second with a moving bar; --stall, once the window is painted ("painted"),
//          keeps its event loop busy for that long out of every 50 ms more (a program short
//          of CPU, slow to answer exposures). Runs until killed.
//   audio <seconds>
//          records system audio and the microphone; prints for each "<kind> rate=<hz>
//          channels=<n> frames=<n> lag=<min>..<max> first=<median> last=<median>
//          f440=<share> f880=<share>" (lag: host clock at arrival less the buffer's host
//          time; first, last: its median over the first and the last two seconds; fNNN: that
//          tone's share of the signal's power), or "<kind> error <message>".
//   devices
//          prints "microphone <id>" and "camera <id>" lines, "access video <0|1>" and
//          "access audio <0|1>".
#include "../support/MachineSources.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/Defaults.h"
#include "core/ScreenGeometry.h"
#include "core/UserError.h"
#include "design/HUD.h"
#include "platform/clock/HostClock.h"
#include "recording/core/MediaDevices.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <xcb/xcb.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A display id given on the command line, else the primary screen's.
std::optional<DisplayID> displayOverride;

// The driver plays no chime: its defaults are its own.
SystemCaptureSources systemSources() {
    static const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    return MachineSources::make(*defaults);
}

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run {
    int complete = 0;
    int idle = 0;
    bool composed = false;
    QImage last;
    double seconds = 0; // from start to stop: a busy machine runs the wait over
};

// Records `seconds` of `area` (points of the primary display) while the event loop runs.
// `each` (may be empty) sees every complete frame, on the source's thread.
Run record(const QRectF& area, int fps, double seconds, bool cursor,
           const QList<quint32>& included = {},
           const std::function<void(const QImage&)>& each = {}) {
    SystemCaptureSources sources = systemSources();
    RecordingOptions options;
    options.fps = fps;
    options.showCursor = cursor;
    const DisplayID display =
        displayOverride.value_or(ScreenGeometry::displayID(QGuiApplication::primaryScreen()));
    const CaptureSources::Screen screen = sources.screen(display, area, included, options);
    say(QStringLiteral("size %1x%2").arg(screen.pixelSize.width()).arg(screen.pixelSize.height()));
    std::unique_ptr<ScreenFrameSource> source = sources.frameSource(screen.settings);
    std::atomic<int> complete{0}, idle{0};
    QMutex mutex;
    QImage last;
    QElapsedTimer clock;
    clock.start();
    source->start(
        [&](const ScreenFrame& frame) {
            if (!frame.complete) {
                ++idle;
                return;
            }
            ++complete;
            if (each)
                each(frame.image);
            QMutexLocker lock(&mutex);
            last = frame.image.copy();
        },
        [&](FrameSourceFailure, const QString& message) { say("failed " + message); });
    spin(int(seconds * 1000));
    source->stop();
    return {complete.load(), idle.load(), source->lastFrameComposed(), last,
            double(clock.nsecsElapsed()) / 1e9};
}

QString colourAt(const QImage& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

QWidget* colouredWindow(const QRect& rect, const QColor& colour, Qt::WindowFlags flags) {
    auto* window = new QWidget(nullptr, flags);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(rect);
    window->show();
    return window;
}

int own(const QRect& area) {
    // The tool window and the HUD card are ours and must stay out; the green one is named.
    QWidget* tool =
        colouredWindow(QRect(area.x() + 150, area.y() + 100, 200, 150), Qt::red,
                       Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QWidget* named =
        colouredWindow(QRect(area.right() - 140, area.bottom() - 130, 100, 80), Qt::green,
                       Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    HUD::show(QStringLiteral("Left out of recordings"), QStringLiteral("checkmark"), 30);
    spin(300);
    QWidget* hud = HUD::currentPanel();
    if (hud)
        hud->move(area.x() + 40, area.bottom() - hud->height() - 20);
    spin(500);
    const QList<quint32> included{quint32(named->winId())};
    const Run shown = record(area, 30, 2.0, false, included);
    say(QStringLiteral("composed %1").arg(shown.composed));
    tool->hide();
    if (hud)
        hud->hide();
    spin(300);
    const Run hidden = record(area, 30, 1.0, false, included);
    say(QStringLiteral("composed %1").arg(hidden.composed));
    if (shown.last.isNull() || hidden.last.isNull() || shown.last.size() != hidden.last.size()) {
        say("differing 1");
        return 1;
    }
    qint64 differing = 0;
    for (int y = 0; y < shown.last.height(); ++y)
        for (int x = 0; x < shown.last.width(); ++x)
            differing += shown.last.pixel(x, y) != hidden.last.pixel(x, y);
    say(QStringLiteral("differing %1")
            .arg(double(differing) / (double(shown.last.width()) * shown.last.height())));
    const QPoint origin = area.topLeft();
    say("tool " + colourAt(shown.last, tool->geometry().center() - origin));
    say("included " + colourAt(shown.last, named->geometry().center() - origin));
    return 0;
}

bool magenta(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) > 200;
}

int leftOut(const QRect& area) {
    const QColor colour(255, 0, 255);
    // A card as the quick-access cards are made: a managed tool window kept on top.
    const Qt::WindowFlags card = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus;
    const Qt::WindowFlags bypass =
        Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    const QRect first(area.x() + 150, area.y() + 100, 200, 150);
    QWidget* a = colouredWindow(first, colour, card);
    QWidget* bubble = new QWidget(nullptr, bypass);
    bubble->setAutoFillBackground(true);
    QPalette palette = bubble->palette();
    palette.setColor(QPalette::Window, colour);
    bubble->setPalette(palette);
    bubble->setGeometry(area.x() + 400, area.y() + 250, 120, 120);
    bubble->setMask(QRegion(0, 0, 120, 120, QRegion::Ellipse));
    bubble->show();
    spin(500);

    QWidget* shown = nullptr;
    QWidget* sliding = nullptr;
    QTimer slide;
    QTimer::singleShot(300, [&] {
        shown = colouredWindow(QRect(area.x() + 40, area.y() + 300, 180, 120), colour, card);
    });
    QTimer::singleShot(600, [&] {
        sliding = colouredWindow(QRect(area.right() + 20, area.y() + 20, 160, 90), colour, bypass);
        QObject::connect(&slide, &QTimer::timeout, [&] {
            if (sliding->x() > area.right() - 220)
                sliding->move(sliding->x() - 12, sliding->y());
            sliding->update();
        });
        slide.start(16);
    });
    QTimer::singleShot(1200, [&] { a->hide(); });

    std::atomic<int> frames{0}, withMagenta{0}, firstMagenta{-1};
    const Run run = record(area, 30, 2.5, false, {}, [&](const QImage& image) {
        const int index = frames++;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (std::any_of(line, line + image.width(), magenta)) {
                ++withMagenta;
                int none = -1;
                firstMagenta.compare_exchange_strong(none, index);
                return;
            }
        }
    });
    say(QStringLiteral("frames %1").arg(frames.load()));
    say(QStringLiteral("magenta %1").arg(withMagenta.load()));
    say(QStringLiteral("first %1").arg(firstMagenta.load()));
    if (run.last.isNull())
        return 1;
    say("under " + colourAt(run.last, first.center() - area.topLeft()));
    return 0;
}

// Waits for `done`, running the event loop; false after `seconds` without it.
bool waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int cursorChange(const QRect& area) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        say("no display");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QPoint pointer = QCursor::pos() - area.topLeft();

    SystemCaptureSources sources = systemSources();
    RecordingOptions options;
    const CaptureSources::Screen screen = sources.screen(
        ScreenGeometry::displayID(QGuiApplication::primaryScreen()), QRectF(area), {}, options);
    std::unique_ptr<ScreenFrameSource> source = sources.frameSource(screen.settings);
    QMutex mutex;
    QImage first, last;
    int frames = 0;
    double changedAt = 0, lastAt = 0;
    source->start(
        [&](const ScreenFrame& frame) {
            if (!frame.complete)
                return;
            QMutexLocker lock(&mutex);
            ++frames;
            if (first.isNull())
                first = frame.image.copy();
            last = frame.image.copy();
            lastAt = frame.hostTime;
        },
        [&](FrameSourceFailure, const QString& message) { say("failed " + message); });
    const auto locked = [&](const std::function<bool()>& test) {
        return [&mutex, test] {
            QMutexLocker lock(&mutex);
            return test();
        };
    };
    const bool started = waitFor(locked([&] { return !first.isNull(); }), 30);
    if (started) {
        const xcb_font_t font = xcb_generate_id(c);
        xcb_open_font(c, font, 6, "cursor");
        const xcb_cursor_t watch = xcb_generate_id(c);
        // Glyph 150 of the cursor font is the watch, 151 its mask.
        xcb_create_glyph_cursor(c, watch, font, font, 150, 151, 0, 0, 0, 0xffff, 0xffff, 0xffff);
        // An input-only window under the pointer with that cursor: it draws nothing, so only
        // the cursor changes.
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t values[] = {1, watch}; // override-redirect, cursor
        const QPoint at = QCursor::pos();
        xcb_create_window(c, 0, window, root, int16_t(at.x() - 50), int16_t(at.y() - 50), 100, 100,
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR, values);
        xcb_map_window(c, window);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // done on the server
        changedAt = HostClock::now();
        waitFor(locked([&] { return lastAt > changedAt; }), 30);
    }
    source->stop();
    xcb_disconnect(c);
    say(QStringLiteral("frames %1").arg(frames));
    if (!started || last.isNull())
        return 1;
    int differing = 0;
    const QRect around = QRect(pointer - QPoint(24, 24), QSize(49, 49)).intersected(first.rect());
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            differing += first.pixel(x, y) != last.pixel(x, y);
    say(QStringLiteral("cursor differing %1").arg(differing));
    return 0;
}

// An outside window (another process): a plain colour, optionally with a moving bar.
class OutsideWindow : public QWidget {
public:
    OutsideWindow(const QColor& colour, bool animate, int stallMs)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , colour_(colour)
        , stallMs_(stallMs) {
        if (animate) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                ++tick_;
                update();
            });
            timer->start(16);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colour_);
        if (tick_ > 0)
            p.fillRect(QRect((tick_ * 7) % std::max(1, width() - 20), 0, 20, height()), Qt::white);
        if (stallMs_ > 0 && !painted_) {
            painted_ = true;
            // Drawn on the window once this paint has been flushed; then the stalls begin.
            QTimer::singleShot(0, this, [this] {
                say("painted");
                auto* stall = new QTimer(this);
                connect(stall, &QTimer::timeout, this, [this] { QThread::msleep(stallMs_); });
                stall->start(50);
            });
        }
    }

private:
    QColor colour_;
    int stallMs_ = 0;
    bool painted_ = false;
    int tick_ = 0;
};

struct Tone {
    double power440 = 0, power880 = 0, total = 0;
    // Goertzel power of one frequency over one block of mono samples.
    static double power(const std::vector<float>& block, double frequency, int rate) {
        const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
        double s1 = 0, s2 = 0;
        for (float v : block) {
            const double s = v + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(block.size());
    }
    void add(const std::vector<float>& block, int rate) {
        power440 += power(block, 440, rate);
        power880 += power(block, 880, rate);
        double sum = 0;
        for (float v : block)
            sum += double(v) * v;
        total += sum / 2; // Goertzel's scale for a pure tone is half the block's energy
    }
};

struct AudioRun {
    std::unique_ptr<AudioSource> source;
    QMutex mutex;
    int rate = 0, channels = 0;
    qint64 frames = 0;
    double lagMin = 1e9, lagMax = -1e9;
    std::vector<std::pair<double, double>> lags; // arrival, lag
    std::vector<float> mono;
    Tone tone;
    QString error;
};

int audio(double seconds) {
    SystemCaptureSources sources = systemSources();
    AudioRun runs[2];
    const char* names[2] = {"system", "microphone"};
    for (int i = 0; i < 2; ++i) {
        AudioRun& run = runs[i];
        run.source = sources.audioSource(
            i == 0 ? AudioSourceKind::system : AudioSourceKind::microphone, std::nullopt);
        try {
            run.source->start(
                [&run](const AudioSamples& samples, double hostTime) {
                    const double lag = HostClock::now() - hostTime;
                    QMutexLocker lock(&run.mutex);
                    run.rate = samples.sampleRate;
                    run.channels = samples.channels;
                    run.frames += samples.frames;
                    run.lagMin = std::min(run.lagMin, lag);
                    run.lagMax = std::max(run.lagMax, lag);
                    run.lags.emplace_back(HostClock::now(), lag);
                    for (int f = 0; f < samples.frames; ++f)
                        run.mono.push_back(samples.data[f * samples.channels]);
                    // Blocks of 4800 samples: 0.1 s, whole periods of both tones.
                    while (run.mono.size() >= 4800) {
                        std::vector<float> block(run.mono.begin(), run.mono.begin() + 4800);
                        run.tone.add(block, samples.sampleRate);
                        run.mono.erase(run.mono.begin(), run.mono.begin() + 4800);
                    }
                },
                [&run](const QString& message) {
                    QMutexLocker lock(&run.mutex);
                    run.error = message;
                });
        } catch (const UserError& error) {
            run.error = error.message();
        }
    }
    say("recording");
    QThread::msleep(qulonglong(seconds * 1000));
    for (int i = 0; i < 2; ++i) {
        runs[i].source->stop();
        AudioRun& run = runs[i];
        if (!run.error.isEmpty()) {
            say(QStringLiteral("%1 error %2").arg(names[i], run.error));
            continue;
        }
        const double total = std::max(run.tone.total, 1e-12);
        // Medians over the first and last two seconds: a drift shows there, a moment's
        // stall of a busy machine does not.
        const auto median = [&run](bool first) {
            std::vector<double> values;
            const double from = run.lags.empty() ? 0 : run.lags.front().first;
            const double to = run.lags.empty() ? 0 : run.lags.back().first;
            for (const auto& [at, lag] : run.lags)
                if (first ? at < from + 2 : at > to - 2)
                    values.push_back(lag);
            if (values.empty())
                return 1e9;
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            return values[values.size() / 2];
        };
        say(QStringLiteral("%1 rate=%2 channels=%3 frames=%4 lag=%5..%6 first=%7 last=%8 "
                           "f440=%9 f880=%10")
                .arg(names[i])
                .arg(run.rate)
                .arg(run.channels)
                .arg(run.frames)
                .arg(run.lagMin, 0, 'f', 4)
                .arg(run.lagMax, 0, 'f', 4)
                .arg(median(true), 0, 'f', 4)
                .arg(median(false), 0, 'f', 4)
                .arg(run.tone.power440 / total, 0, 'f', 3)
                .arg(run.tone.power880 / total, 0, 'f', 3));
    }
    return 0;
}

int devices() {
    for (const MediaDeviceInfo& mic : MediaDevices::microphones().result())
        say("microphone " + mic.id);
    for (const MediaDeviceInfo& camera : MediaDevices::cameras().result())
        say("camera " + camera.id);
    say(QStringLiteral("access video %1")
            .arg(MediaDevices::requestAccess(MediaDevices::MediaType::video).result()));
    say(QStringLiteral("access audio %1")
            .arg(MediaDevices::requestAccess(MediaDevices::MediaType::audio).result()));
    return 0;
}

QRect rectFrom(const QStringList& args, int at) {
    return QRect(args.value(at).toInt(), args.value(at + 1).toInt(), args.value(at + 2).toInt(),
                 args.value(at + 3).toInt());
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString mode = args.value(0);
    if (mode == "audio" || mode == "devices") {
        QCoreApplication app(argc, argv);
        return mode == "audio" ? audio(args.value(1).toDouble()) : devices();
    }
    if (mode == "frames" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        // What the recorder meets without a display: the source's own one-line refusal.
        try {
            ScreenFrameSource::create({});
            say("started");
        } catch (const UserError& error) {
            say("error " + error.message());
            return 2;
        }
        return 0;
    }
    QApplication app(argc, argv);
    try {
        if (mode == "frames") {
            const bool cursor = !args.contains("--no-cursor");
            if (const qsizetype at = args.indexOf("--output"); at > 0)
                displayOverride = DisplayID(args.value(at + 1).toUInt());
            const Run run =
                record(rectFrom(args, 1), args.value(5).toInt(), args.value(6).toDouble(), cursor);
            say(QStringLiteral("complete %1").arg(run.complete));
            say(QStringLiteral("idle %1").arg(run.idle));
            say(QStringLiteral("composed %1").arg(run.composed));
            say(QStringLiteral("seconds %1").arg(run.seconds, 0, 'f', 3));
            if (const qsizetype at = args.indexOf("--save"); at > 0)
                run.last.save(args.value(at + 1));
            return 0;
        }
        if (mode == "own")
            return own(rectFrom(args, 1));
        if (mode == "cursor")
            return cursorChange(rectFrom(args, 1));
        if (mode == "leftout")
            return leftOut(rectFrom(args, 1));
        if (mode == "window") {
            const qsizetype stall = args.indexOf("--stall");
            OutsideWindow window(QColor(args.value(5)), args.contains("--animate"),
                                 stall > 0 ? args.value(stall + 1).toInt() : 0);
            window.setGeometry(rectFrom(args, 1));
            window.show();
            say("shown");
            return app.exec();
        }
    } catch (const UserError& error) {
        say("error " + error.message());
        return 2;
    }
    say("unknown mode");
    return 1;
}
