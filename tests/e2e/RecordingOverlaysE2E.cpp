// The recording overlays and the window sizer on a real display: click rings in the recorded
// picture, the area border on screen but never in it, and windows sized under a window
// manager.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

bool near(QColor c, QColor want, int tolerance) {
    return std::abs(c.red() - want.red()) <= tolerance &&
           std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// Pixels of `image` like `want` at a distance from `centre` in [from, to).
int countAround(const QImage& image, QPoint centre, double from, double to, QColor want) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::hypot(x - centre.x(), y - centre.y());
            if (d >= from && d < to && near(image.pixelColor(x, y), want, 24))
                ++n;
        }
    return n;
}

// One frame of a video at `seconds`.
QImage frameAt(const E2ESession& session, const QString& video, double seconds) {
    const QString png = session.root() + QStringLiteral("/frame_%1.png").arg(seconds, 0, 'f', 3);
    session.run("ffmpeg",
                {"-v", "error", "-y", "-ss", QString::number(seconds, 'f', 3), "-i", video,
                 "-frames:v", "1", png},
                30000);
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

const QColor kRing(0xFF, 0x3B, 0x30);
const QColor kBackground(0x20, 0x60, 0xc0);

TEST(RecordingOverlaysE2E, RingsAreRecordedAndTheBorderIsNot) {
    E2EOptions options;
    options.trayHost = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    // A plain blue window of another program fills the area and more.
    DriverProcess window("CaptureSourceDriver", {"window", "150", "100", "500", "400", "#2060c0"},
                         session.environment());
    ASSERT_FALSE(window.line("shown").isEmpty());
    const QString video = session.root() + "/overlays.mp4";
    const QString recording = session.root() + "/recording.png";
    const QString paused = session.root() + "/paused.png";
    // Each step is a pair: what to do, and for how long or with what.
    const QStringList steps{
        "rec",         "0.8", "click",  "400,300,1", "rec",     "0.8", "click",
        "300,250,4",   "rec", "0.3",    "shot",      recording, "rec", "0.5",
        "pause",       "0.3", "shot",   paused,      "rec",     "0.2", "type",
        "hello world", "key", "ctrl+c", "type",      "d",       "rec", "0.2",
    };
    const auto result = session.run(
        TestPaths::driverDir() + "/driver_RecorderDriver",
        QStringList{"script", "200", "150", "400", "300", "30", video, "--overlays", "--"} + steps,
        90000);
    const QString out = QString::fromUtf8(result.out);
    ASSERT_TRUE(out.contains("recorded " + video)) << out.toStdString() << result.err.toStdString();

    const auto time = [&](const QString& button) {
        const auto m = QRegularExpression("clicked " + button + " ([0-9.]+)").match(out);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    // 0.2 s after the left press: the ring round the pointer, nothing farther out.
    const double left = time("1");
    ASSERT_GE(left, 0) << out.toStdString();
    const QImage ring = frameAt(session, video, left + 0.2);
    ASSERT_FALSE(ring.isNull());
    const QPoint press(400 - 200, 300 - 150);
    EXPECT_GT(countAround(ring, press, 0, 22, kRing), 50);
    EXPECT_EQ(countAround(ring, press, 60, 1000, kRing), 0);
    if (qEnvironmentVariableIsSet("DUMP"))
        ring.save("/tmp/overlay_ring.png");

    // A wheel click draws nothing.
    const double wheel = time("4");
    ASSERT_GE(wheel, 0) << out.toStdString();
    for (double after : {0.1, 0.2})
        EXPECT_EQ(
            countAround(frameAt(session, video, wheel + after), QPoint(100, 100), 0, 1000, kRing),
            0);

    // No frame holds the border: the picture's edges are the window's blue.
    for (double t : {0.2, 1.0, 2.0, left + 0.2}) {
        const QImage frame = frameAt(session, video, t);
        ASSERT_FALSE(frame.isNull());
        int stray = 0;
        for (int x = 0; x < frame.width(); ++x)
            for (int y : {0, 1, frame.height() - 2, frame.height() - 1})
                stray += near(frame.pixelColor(x, y), kBackground, 40) ? 0 : 1;
        for (int y = 0; y < frame.height(); ++y)
            for (int x : {0, 1, frame.width() - 2, frame.width() - 1})
                stray += near(frame.pixelColor(x, y), kBackground, 40) ? 0 : 1;
        EXPECT_EQ(stray, 0) << "at " << t;
    }

    // Keys typed anywhere become captions: typing builds one, a shortcut stands alone.
    EXPECT_TRUE(out.contains("captions hello world\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("captions hello world|Ctrl+C\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("captions hello world|Ctrl+C|d\n")) << out.toStdString();

    // On screen the border lies just outside the area: red while recording, white dashes on
    // a dark undercoat while paused.
    const QImage onScreen(recording);
    const QImage whilePaused(paused);
    ASSERT_FALSE(onScreen.isNull());
    ASSERT_FALSE(whilePaused.isNull());
    int red = 0, white = 0, dark = 0;
    for (int x = 200; x < 600; ++x) {
        for (int y : {147, 148}) {
            red += near(onScreen.pixelColor(x, y), QColor(0xFF, 0x45, 0x3A), 40) ? 1 : 0;
            white += near(whilePaused.pixelColor(x, y), Qt::white, 40) ? 1 : 0;
        }
        dark += near(whilePaused.pixelColor(x, 146), Qt::black, 60) ? 1 : 0;
    }
    EXPECT_GT(red, 700);
    EXPECT_GT(white, 300);
    EXPECT_LT(white, 600) << "dashes, not a line";
    EXPECT_GT(dark, 300);
    EXPECT_TRUE(near(onScreen.pixelColor(400, 151), kBackground, 40)) << "the area is untouched";
    if (qEnvironmentVariableIsSet("DUMP")) {
        onScreen.save("/tmp/overlay_recording.png");
        whilePaused.save("/tmp/overlay_paused.png");
    }
}

struct Frame {
    double x = 0, y = 0, w = 0, h = 0;
};

std::optional<Frame> parseFrame(const QString& line, const QString& prefix) {
    const QStringList parts = line.mid(prefix.size()).trimmed().split(' ');
    if (!line.startsWith(prefix) || parts.size() != 4)
        return std::nullopt;
    return Frame{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(),
                 parts[3].toDouble()};
}

TEST(RecordingOverlaysE2E, SizesWindowsUnderAWindowManager) {
    E2EOptions options;
    options.trayHost = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    const QString driver = TestPaths::driverDir() + "/driver_WindowSizerDriver";
    const auto frameOf = [&](const QString& id) {
        const auto r = session.run(driver, {"list", id});
        return parseFrame(QString::fromUtf8(r.out).trimmed(), "frame ");
    };
    const auto resize = [&](const QString& id, const Frame& picked, int w, int h) {
        const auto r =
            session.run(driver,
                        {"resize", id, QString::number(picked.x), QString::number(picked.y),
                         QString::number(picked.w), QString::number(picked.h), QString::number(w),
                         QString::number(h)},
                        20000);
        return QString::fromUtf8(r.out).trimmed();
    };

    // A free window becomes a 1280 × 720 frame, decorations included.
    DriverProcess free("WindowSizerDriver", {"window", "500", "300"}, session.environment());
    const QString freeId = free.line("shown").section(' ', 1);
    ASSERT_FALSE(freeId.isEmpty());
    ASSERT_TRUE(session.waitForViewable(freeId));
    const auto before = frameOf(freeId);
    ASSERT_TRUE(before);
    const QString resized = resize(freeId, *before, 1280, 720);
    const auto reported = parseFrame(resized, "resized ");
    ASSERT_TRUE(reported) << resized.toStdString();
    const auto after = frameOf(freeId);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->w, 1280);
    EXPECT_EQ(after->h, 720);
    EXPECT_EQ(reported->w, after->w);
    EXPECT_EQ(reported->h, after->h);
    EXPECT_EQ(reported->x, after->x);
    EXPECT_EQ(reported->y, after->y);
    EXPECT_TRUE(session.events("hud").isEmpty()) << "no message when the size was accepted";

    // Moved 50 points since it was picked: left alone.
    Frame stale = *after;
    stale.x -= 30;
    stale.y -= 20;
    EXPECT_EQ(resize(freeId, stale, 1080, 1080), "none");
    const auto untouched = frameOf(freeId);
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->w, 1280);

    // A window whose size hints stop it short: its real frame, and the message names it.
    DriverProcess held("WindowSizerDriver", {"window", "400", "300", "--max", "700", "500"},
                       session.environment());
    const QString heldId = held.line("shown").section(' ', 1);
    ASSERT_FALSE(heldId.isEmpty());
    ASSERT_TRUE(session.waitForViewable(heldId));
    const auto small = frameOf(heldId);
    ASSERT_TRUE(small);
    const auto limited = parseFrame(resize(heldId, *small, 1280, 720), "resized ");
    ASSERT_TRUE(limited);
    const auto real = frameOf(heldId);
    ASSERT_TRUE(real);
    EXPECT_LT(real->w, 1280);
    EXPECT_EQ(limited->w, real->w);
    EXPECT_EQ(limited->h, real->h);
    const auto message = session.waitForEvent("hud", 5000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->value("title").toString(),
              QStringLiteral("Window is %1 \u00D7 %2").arg(int(real->w)).arg(int(real->h)));
}

} // namespace
