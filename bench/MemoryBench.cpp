// The application's resident memory as a user's session grows and shrinks, measured on the
// real binary under a private Xvfb (1920 × 1080) with a window manager and a tray host:
//  - 30 full-screen captures, each shown on a card: at most 250 MB with the 30 cards open;
//  - 30 captures whose cards close by themselves: once every card is closed, within 40 MB of
//    the value after the first capture, and no shared-memory segment attached beyond the
//    grabber's pool of two;
//  - a 4K clip in the Studio, played through and seeked 50 times: at most 600 MB, and within
//    60 MB of the value before it opened once its window is closed.
// Each figure is printed beside its goal, as a ratio. VISTREL_BINARY_UNDER_TEST names another
// build of the application to measure (an earlier one, for a before-and-after).
#include "support/E2ESession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int captures = 30;
constexpr int seeks = 50;
constexpr int grabberPool = 2;

// Resident memory of `pid` in MB, from its status file.
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// System V shared-memory segments mapped into `pid` (the grabber's and the toolkit's).
int sharedSegments(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/SYSV"))
            ++count;
    return count;
}

// Resident memory once it has stopped moving (background work done): readings a quarter
// of a second apart until eight in a row (two seconds) stay within 1 MB, for at most 20 s.
double settledMb(qint64 pid) {
    double last = residentMb(pid);
    int steady = 0;
    QElapsedTimer clock;
    clock.start();
    while (steady < 8 && clock.elapsed() < 20000) {
        QThread::msleep(250);
        const double now = residentMb(pid);
        steady = std::abs(now - last) < 1.0 ? steady + 1 : 0;
        last = now;
    }
    return last;
}

void store(const E2ESession& session, const QString& key, const QVariant& value) {
    QSettings settings(session.settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

bool capture(E2ESession& session, int index) {
    const QString id = QStringLiteral("memory-bench-%1").arg(index, 4, 10, QChar('0'));
    session.sendUrl("vistrel://capture-fullscreen?request=" + id);
    const auto answer = session.waitForAnswer(id, 30000);
    return answer && answer->value("status").toString() == "ok";
}

struct CaptureFigures {
    double rest = 0, first = 0, open = 0, closed = 0;
    int segmentsRest = 0, segmentsClosed = 0;
};

// 30 captures with their cards open, then (a second launch) 30 whose cards close after a
// second each.
std::optional<CaptureFigures> captureRound(E2ESession& session) {
    CaptureFigures f;
    if (!session.launch())
        return std::nullopt;
    qint64 pid = session.appPid();
    f.rest = settledMb(pid);
    for (int i = 0; i < captures; ++i)
        if (!capture(session, i))
            return std::nullopt;
    f.open = settledMb(pid);
    session.quitApp();

    store(session, "overlayAutoCloseSeconds", 1);
    if (!session.launch())
        return std::nullopt;
    pid = session.appPid();
    f.segmentsRest = sharedSegments(pid);
    const int closedBefore = int(session.events("card-closed").size());
    for (int i = 0; i < captures; ++i) {
        if (!capture(session, captures + i) ||
            !session.waitForEvent("card-closed", 20000, {}, closedBefore + i))
            return std::nullopt;
        if (i == 0)
            f.first = settledMb(pid);
    }
    f.closed = settledMb(pid);
    f.segmentsClosed = sharedSegments(pid);
    session.quitApp();
    store(session, "overlayAutoCloseSeconds", 0);
    return f;
}

struct StudioFigures {
    double before = 0, opened = 0, peak = 0, closed = 0;
    int cards = 0; // shown meanwhile (an imported clip's card keeps its poster frame)
};

// A 4K clip opened in the Studio, seeked 50 times along its timeline and played through.
std::optional<StudioFigures> studioRound(E2ESession& session, const QString& clip) {
    StudioFigures f;
    if (!session.launch())
        return std::nullopt;
    const qint64 pid = session.appPid();
    f.before = settledMb(pid);
    const int timelines = int(session.events("studio-timeline").size());
    session.sendUrl("vistrel://open-studio?filepath=" +
                    QString::fromLatin1(QUrl::toPercentEncoding(clip, "/")));
    if (!session.waitForEvent("studio-rebuilt", 300000)) {
        std::printf("the Studio showed no movie; last events:\n");
        const QList<QJsonObject> events = session.events();
        for (qsizetype i = std::max<qsizetype>(0, events.size() - 12); i < events.size(); ++i)
            std::printf("  %s\n",
                        QJsonDocument(events[i]).toJson(QJsonDocument::Compact).constData());
        return std::nullopt;
    }
    const auto timeline = session.waitForEvent("studio-timeline", 10000, {}, timelines);
    const QString window =
        QString::fromUtf8(session.xdotool({"search", "--sync", "--name", "^Studio$"})
                              .out.trimmed()
                              .split('\n')
                              .last());
    if (!timeline || window.isEmpty()) {
        std::printf("the Studio window or its timeline was not found\n");
        return std::nullopt;
    }
    f.opened = settledMb(pid);
    f.peak = f.opened;
    const auto sample = [&] { f.peak = std::max(f.peak, residentMb(pid)); };

    session.xdotool({"windowactivate", "--sync", window});
    session.waitForFocus(window);
    // Where the time axis lies once the window has its size.
    const QJsonObject axis = session.events("studio-timeline").last();
    const int x0 = axis.value("x").toInt();
    const int width = axis.value("width").toInt();
    const int y = axis.value("y").toInt() + 16;
    const int seeksBefore = int(session.events("studio-seek").size());
    for (int i = 0; i < seeks; ++i) {
        // Spread over the clip in an order that jumps back and forth.
        const int x = x0 + int((i * 37 % seeks + 0.5) * width / seeks);
        session.xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                         "click", "1"});
        session.waitForEvent("studio-seek", 5000, {}, seeksBefore + i);
        sample();
    }
    // Play from the start to the end of the clip.
    session.xdotool(
        {"mousemove", "--window", window, QString::number(x0), QString::number(y), "click", "1"});
    const int toggles = int(session.events("studio-playback").size());
    session.xdotool({"key", "space"});
    session.waitForEvent("studio-playback", 5000, {}, toggles);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10500) {
        sample();
        QThread::msleep(100);
    }
    session.xdotool({"key", "space"});
    sample();
    session.xdotool({"key", "ctrl+w"});
    if (!session.waitForEvent("window-closed", 10000, [](const QJsonObject& e) {
            return e.value("window").toString() == "studio";
        })) {
        std::printf("the Studio window did not close\n");
        return std::nullopt;
    }
    // The application hands freed memory back a few seconds after a window closed.
    QThread::msleep(10000);
    f.closed = settledMb(pid);
    f.cards = int(session.events("card-shown").size());
    session.quitApp();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    E2ESession session{E2EOptions{true, {1920, 1080}, true, true, false}};
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    // "studio" or "captures" runs that part alone.
    const QString only = app.arguments().value(1);
    const std::optional<CaptureFigures> shots =
        only == "studio" ? std::optional(CaptureFigures{}) : captureRound(session);
    if (only != "studio" && !shots) {
        std::printf("the capture round failed: %s\n", qPrintable(session.appOutput()));
        return 1;
    }
    if (only != "studio") {
        std::printf(
            "captures: at rest %.0f MB; 30 cards open %.0f MB (goal <= 250 MB, ratio %.2f)\n",
            shots->rest, shots->open, shots->open / 250.0);
        std::printf("captures: after the first %.0f MB; after 30, every card closed %.0f MB "
                    "(grew %.0f MB, goal <= 40 MB, ratio %.2f)\n",
                    shots->first, shots->closed, shots->closed - shots->first,
                    (shots->closed - shots->first) / 40.0);
        std::printf("shared-memory segments attached: at rest %d, after 30 closed %d (goal <= "
                    "%d more: the grabber's pool)\n",
                    shots->segmentsRest, shots->segmentsClosed, grabberPool);
    }

    if (only == "captures")
        return 0;
    const QString clip = session.root() + "/clip-2160p.mp4";
    if (session
            .run("ffmpeg",
                 {"-hide_banner", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=3840x2160:rate=30:duration=10", "-c:v", "libx264", "-preset",
                  "ultrafast", "-pix_fmt", "yuv420p", clip},
                 600000)
            .exitCode != 0) {
        std::printf("ffmpeg could not make the 4K clip\n");
        return 1;
    }
    const auto studio = studioRound(session, clip);
    if (!studio) {
        std::printf("the Studio round failed: %s\n", qPrintable(session.appOutput()));
        return 1;
    }
    std::printf("studio 4K: before %.0f MB; opened %.0f MB; peak over 50 seeks and play %.0f MB "
                "(goal <= 600 MB, ratio %.2f)\n",
                studio->before, studio->opened, studio->peak, studio->peak / 600.0);
    std::printf("studio 4K: window closed %.0f MB (%.0f MB above before, goal <= 60 MB, "
                "ratio %.2f; %d cards shown)\n",
                studio->closed, studio->closed - studio->before,
                (studio->closed - studio->before) / 60.0, studio->cards);
    return 0;
}
