// Runs the screen recorder on its own, for end-to-end tests and the recording bench. Areas are
// points of the primary display.
//   script <x> <y> <w> <h> <fps> <out.mp4> [--system] [--microphone] [--overlays] [--no-cursor]
//          -- <step>...
//          steps: "rec <seconds>" (start or resume, then record), "pause <seconds>";
//          with --overlays (area border, click rings and key captions, as a session shows
//          them) also "click <x>,<y>,<button>" (xdotool moves the pointer there and presses)
//          "shot <png>" (the whole screen as it is now), and "type <text>" and "key <keys>"
//          (typed by xdotool; then prints "captions <caption>|<caption>..." as shown).
//          Prints "segment <i> starts <video seconds> lasts <seconds>" for each segment that
//          got a frame,
//          "pause <i> maps <none|seconds>" for a host time in the middle of each pause,
//          "clicked <button> <video seconds>" for each click,
//          "dropped <n>" and "recorded <path>", or "error <message>" and exits 2.
//   random <folder> <count>
//          `count` random sequences of pause, resume and stop 0–200 ms apart, over fake
//          320×240 sources and the real writer; prints "bad <i> <why>" for each sequence
//          that did not end with one playable file and nothing left over, then
//          "threads <after the first> <after the last>" and "done <count>".
#include "../recording/FakeCaptureSources.h"
#include "../support/MachineSources.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/ScreenGeometry.h"
#include "core/UserError.h"
#include "design/RegionBorder.h"
#include "platform/clock/HostClock.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "recording/core/RecPrefs.h"
#include "recording/core/ScreenRecorder.h"
#include "recording/session/ClickOverlay.h"
#include "recording/session/KeystrokeOverlay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename T> T await(QFuture<T> future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished(); // throws the operation's error
    else
        return future.result();
}

int script(const QStringList& args) {
    const QRectF area(args.value(1).toDouble(), args.value(2).toDouble(), args.value(3).toDouble(),
                      args.value(4).toDouble());
    RecordingOptions options;
    options.fps = args.value(5).toInt();
    options.systemAudio = args.contains("--system");
    options.microphone = args.contains("--microphone");
    options.showCursor = !args.contains("--no-cursor");
    const QString output = args.value(6);
    const QStringList steps = args.mid(args.indexOf("--") + 1);

    // The user's settings (the tests write them) and the display's layout, which names the keys.
    Defaults defaults(AppPaths::settingsFile());
    SystemCaptureSources sources = MachineSources::make(defaults);
    ScreenRecorder recorder(sources);
    recorder.onUnexpectedStop = [](std::exception_ptr) { say("unexpected stop"); };
    const DisplayID display = ScreenGeometry::displayID(QGuiApplication::primaryScreen());
    const std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::fromServer();
    // The overlays of a session: the border from the start, rings and captions in the picture.
    std::unique_ptr<RegionBorder> border;
    std::unique_ptr<ClickOverlay> clicks;
    std::unique_ptr<KeystrokeOverlay> keys;
    QList<quint32> included;
    if (args.contains("--overlays")) {
        RecPrefs::registerDefaults(defaults); // ring and caption sizes, colours and styles
        border = std::make_unique<RegionBorder>(area);
        clicks = std::make_unique<ClickOverlay>(area, defaults);
        keys = std::make_unique<KeystrokeOverlay>(area, defaults, layout.get());
        included = {clicks->windowNumber(), keys->windowNumber()};
        spin(200);
    }
    QList<double> pauseMiddles;
    QList<QPair<QString, double>> clicked;
    bool started = false;
    for (int i = 0; i + 1 < steps.size(); i += 2) {
        const int ms = int(steps[i + 1].toDouble() * 1000);
        if (steps[i] == "rec") {
            await(started ? recorder.resume()
                          : recorder.start(display, area, included, options, output));
            started = true;
            if (border)
                border->setRecording(true);
            spin(ms);
        } else if (steps[i] == "pause") {
            await(recorder.pause());
            if (border)
                border->setRecording(false);
            const double begin = HostClock::now();
            spin(ms);
            pauseMiddles.append((begin + HostClock::now()) / 2);
        } else if (steps[i] == "click") {
            const QStringList at = steps[i + 1].split(',');
            QProcess::execute("xdotool", {"mousemove", at.value(0), at.value(1)});
            spin(100);
            QProcess::execute("xdotool", {"click", at.value(2)});
            clicked.append({at.value(2), HostClock::now()});
            spin(50);
        } else if ((steps[i] == "type" || steps[i] == "key") && keys) {
            QProcess::execute("xdotool", steps[i] == "type"
                                             ? QStringList{"type", "--delay", "40", steps[i + 1]}
                                             : QStringList{"key", steps[i + 1]});
            spin(300);
            QStringList captions;
            for (const KeystrokeModel::Item& item : keys->model()->items())
                captions << item.text;
            say("captions " + captions.join('|'));
        } else if (steps[i] == "shot") {
            spin(100);
            QProcess::execute("import", {"-window", "root", steps[i + 1]});
        }
    }
    const QString path = await(recorder.stop());
    double sum = 0;
    const QList<ScreenRecorder::Segment> segments = recorder.segments();
    for (int i = 0; i < segments.size(); ++i) {
        if (segments[i].start)
            say(QStringLiteral("segment %1 starts %2 lasts %3")
                    .arg(i)
                    .arg(sum, 0, 'f', 3)
                    .arg(segments[i].duration.value_or(0), 0, 'f', 3));
        sum += segments[i].duration.value_or(0);
    }
    for (int i = 0; i < pauseMiddles.size(); ++i) {
        const auto mapped = recorder.videoTime(pauseMiddles[i]);
        say(QStringLiteral("pause %1 maps %2")
                .arg(i)
                .arg(mapped ? QString::number(*mapped, 'f', 3) : QStringLiteral("none")));
    }
    for (const auto& [button, time] : clicked) {
        const auto mapped = recorder.videoTime(time);
        say(QStringLiteral("clicked %1 %2")
                .arg(button, mapped ? QString::number(*mapped, 'f', 3) : QStringLiteral("none")));
    }
    say("recorded " + path);
    return 0;
}

int threadCount() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return int(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

bool playable(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-count_packets",
                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    probe.waitForFinished(30000);
    return probe.exitCode() == 0 && probe.readAllStandardOutput().trimmed().toInt() > 0;
}

int random(const QStringList& args) {
    const QDir folder(args.value(1));
    const int count = args.value(2).toInt();
    QRandomGenerator random(20261216);
    int firstThreads = 0;
    for (int n = 0; n < count; ++n) {
        const QString output = folder.filePath(QStringLiteral("S%1.mp4").arg(n));
        FakeCaptureSources sources;
        QString why;
        {
            ScreenRecorder recorder(sources);
            RecordingOptions options;
            options.systemAudio = true;
            options.microphone = random.bounded(2) == 1;
            // As in a session, pause and stop come once the start has finished.
            try {
                await(recorder.start(DisplayID(), std::nullopt, {}, options, output));
            } catch (const UserError& error) {
                why = "start failed: " + error.message();
            }
            QList<QFuture<void>> pending;
            std::optional<QFuture<QString>> stopped;
            // Operations are asked for without waiting for the ones before, as a user's
            // key presses would.
            while (!stopped) {
                spin(int(random.bounded(201)));
                switch (random.bounded(5)) {
                case 0:
                case 1:
                    pending.append(recorder.pause());
                    break;
                case 2:
                case 3:
                    pending.append(recorder.resume());
                    break;
                default:
                    stopped = recorder.stop();
                }
            }
            try {
                for (const auto& future : pending)
                    await(future);
                await(*stopped);
            } catch (const UserError& error) {
                if (why.isEmpty())
                    why = "failed: " + error.message();
            }
        }
        if (why.isEmpty() && !playable(output))
            why = "not playable";
        const QStringList left = folder.entryList({"*.part*.mov"}, QDir::Files);
        if (why.isEmpty() && !left.isEmpty())
            why = "left " + left.join(' ');
        if (why.isEmpty() && (sources.frameSourcesRunning != 0 || sources.audioSourcesRunning != 0))
            why = "sources still running";
        if (!why.isEmpty())
            say(QStringLiteral("bad %1 %2").arg(n).arg(why));
        for (const QString& file : left)
            QFile::remove(folder.filePath(file));
        QFile::remove(output);
        if (n == 0)
            firstThreads = threadCount();
    }
    say(QStringLiteral("threads %1 %2").arg(firstThreads).arg(threadCount()));
    say(QStringLiteral("done %1").arg(count));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == "script")
            return script(args);
        if (args.value(0) == "random")
            return random(args);
    } catch (const UserError& error) {
        say("error " + error.message());
        return 2;
    }
    say("unknown mode");
    return 1;
}
