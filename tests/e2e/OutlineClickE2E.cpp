// The "outline" click style without a compositor: the recorded ring is a ring, the window
// under it shows through its middle (no black disc).
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>

// Records a click over a plain blue window and checks the decoded frames pixel by pixel. One
// driver shows the window; a second records a scripted click into a video and prints when the
// click fell. That time picks frames from those ffprobe lists, ffmpeg extracts each as a PNG, and
// colour counts around the press tell a ring from a disc. The application itself is not launched,
// so the click style has to be in the settings file before the recorder runs.
TEST(OutlineClickE2E, TheRingsMiddleShowsTheWindowBeneath) {
    E2EOptions options;
    options.trayHost = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    {
        // The end of this block destroys the QSettings object, which writes the file out before
        // either driver starts.
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("recClickStyle", "outline");
    }
    // A plain blue window of another program fills the area and more.
    DriverProcess window("CaptureSourceDriver", {"window", "150", "100", "500", "400", "#2060c0"},
                         session.environment());
    ASSERT_FALSE(window.line("shown").isEmpty());
    const QString video = session.root() + "/outline.mp4";
    // The area spans 200,150 to 600,450 and the window 150,100 to 650,500, so blue extends 50
    // pixels beyond it on each side.
    const auto result =
        session.run(TestPaths::driverDir() + "/driver_RecorderDriver",
                    {"script", "200", "150", "400", "300", "30", video, "--overlays", "--no-cursor",
                     "--", "rec", "0.6", "click", "400,300,1", "rec", "0.8"},
                    90000);
    const QString out = QString::fromUtf8(result.out);
    ASSERT_TRUE(out.contains("recorded " + video)) << out.toStdString() << result.err.toStdString();
    const auto clicked = QRegularExpression("clicked 1 ([0-9.]+)").match(out);
    ASSERT_TRUE(clicked.hasMatch()) << out.toStdString();

    // Every frame of the ring's life, however many a busy machine recorded: the ring is drawn,
    // and nothing inside it is dark.
    const double clickedAt = clicked.captured(1).toDouble();
    const QString times =
        QString::fromUtf8(session
                              .run("ffprobe",
                                   {"-v", "error", "-select_streams", "v", "-show_entries",
                                    "frame=pts_time", "-of", "csv=p=0", video},
                                   30000)
                              .out);
    QList<double> ringFrames;
    for (const QString& line : times.split('\n', Qt::SkipEmptyParts)) {
        const double at = line.trimmed().toDouble();
        // A click at 0.6 s keeps the frames from 0.63 to 1.0 s, before the 0.8 s recorded after it
        // run out.
        if (at >= clickedAt + 0.03 && at <= clickedAt + 0.4)
            ringFrames << at;
    }
    ASSERT_FALSE(ringFrames.isEmpty()) << "no frame while the ring shows: " << times.toStdString();
    // Screen to frame coordinates: the press lies at 200,150, so the square searched below covers
    // x 160 to 240 and y 110 to 190.
    const QPoint press(400 - 200, 300 - 150);
    int ringPixels = 0;
    for (double at : ringFrames) {
        const QString png = session.root() + QStringLiteral("/ring_%1.png").arg(at);
        session.run("ffmpeg",
                    {"-v", "error", "-y", "-ss", QString::number(at, 'f', 6), "-i", video,
                     "-frames:v", "1", png},
                    30000);
        const QImage frame = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull()) << at;
        int dark = 0;
        for (int y = press.y() - 40; y <= press.y() + 40; ++y)
            for (int x = press.x() - 40; x <= press.x() + 40; ++x) {
                const QColor c = frame.pixelColor(x, y);
                // The window's blue sums to 32 + 96 + 192 = 320 and black to 0, so 90 leaves room
                // for compression noise. Its red of 32 also keeps it out of the ring count.
                dark += c.red() + c.green() + c.blue() < 90 ? 1 : 0;
                ringPixels += c.red() > 180 && c.green() < 110 ? 1 : 0;
            }
        const double after = at - clickedAt;
        if (dark > 0 || qEnvironmentVariableIsSet("DUMP"))
            frame.save(QStringLiteral("/tmp/outline_%1.png").arg(after, 0, 'f', 3));
        EXPECT_EQ(dark, 0) << "at " << after << " s after the press";
        // The centre is the window's blue.
        const QColor centre = frame.pixelColor(press);
        EXPECT_LT(std::abs(centre.blue() - 0xc0), 40) << "at " << after;
        EXPECT_LT(centre.red(), 80) << "at " << after;
    }
    // This count is summed over all the frames, unlike dark, which must be 0 in each.
    EXPECT_GT(ringPixels, 50) << "the ring is drawn";
}
