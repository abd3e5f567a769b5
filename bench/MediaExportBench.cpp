// GIF and MP4 export against the ffmpeg command line on the same screen-like clip, in one
// run: time, file size and SSIM against the source. The GIF is the application's own: the
// road a GIF recording takes, at the recording's default frame rate and largest width
// ("gifFPS", "gifMaxWidth"); ffmpeg makes its GIF at the same rate and width with its
// palettegen/paletteuse defaults. Run by hand:
//   build/bench/MediaExportBench
#include "core/settings/RecordingPrefs.h"
#include "export/MediaExport.h"
#include "platform/media/MediaWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr QSize kSize(960, 540);
constexpr int kFps = 30;
constexpr int kSeconds = 10;
// What a GIF recording uses unless the user changed it.
const int kGifFps = int(RecordingPrefs::gifFPS.fallback());
const int kGifWidth = int(RecordingPrefs::gifMaxWidth.fallback());

// A desktop-like frame: flat window chrome, rows of "text", a scrolling list and a cursor.
QImage screenFrame(int k) {
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(QColor(38, 42, 52));
    QPainter p(&image);
    p.fillRect(60, 40, 840, 460, QColor(250, 250, 252));
    p.fillRect(60, 40, 840, 32, QColor(222, 224, 230));
    for (int c = 0; c < 3; ++c)
        p.setBrush(QColor(c == 0 ? 255 : 200, c == 1 ? 190 : 90, c == 2 ? 80 : 70)),
            p.drawEllipse(QPointF(80 + 20 * c, 56), 6, 6);
    p.setPen(QColor(40, 40, 40));
    p.setFont(QFont("DejaVu Sans", 13));
    const int scroll = (k * 2) % 40;
    for (int row = 0; row < 18; ++row)
        p.drawText(QPointF(90, 100 + row * 22 - scroll),
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog %2")
                       .arg(row + k / 20)
                       .arg((row * 7 + k) % 97));
    p.fillRect(640, 90, 230, 120, QColor(10, 132, 255));
    const double t = double(k) / (kFps * kSeconds);
    p.setBrush(Qt::white);
    p.setPen(Qt::black);
    const QPointF tip(120 + 700 * t, 150 + 250 * t);
    p.drawPolygon(
        QPolygonF({tip, tip + QPointF(0, 18), tip + QPointF(5, 13), tip + QPointF(12, 12)}));
    return image;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

bool ffmpeg(const QStringList& args, QString* log = nullptr) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-hide_banner", "-y"} + args);
    process.waitForFinished(-1);
    if (log)
        *log = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// SSIM of `file` against the source clip, both sampled at `fps`; the source is scaled to
// `width` first when given (a GIF narrower than the clip).
double ssim(const QString& file, const QString& source, int fps, int width = 0) {
    QString log;
    const QString scale =
        width > 0 ? QStringLiteral(",scale=%1:-2:flags=bicubic").arg(width) : QString();
    const QString graph =
        QStringLiteral("[0:v]fps=%1,format=yuv420p[a];[1:v]fps=%1%2,format=yuv420p[b];"
                       "[a][b]ssim")
            .arg(fps)
            .arg(scale);
    ffmpeg({"-i", file, "-i", source, "-lavfi", graph, "-f", "null", "-"}, &log);
    const auto m = QRegularExpression(R"(All:([0-9.]+))").match(log);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 bytes(const QString& file) {
    return QFileInfo(file).size();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath("screen.mp4");
    {
        MediaWriterSettings settings;
        settings.videoSize = kSize;
        settings.fps = kFps;
        settings.sampleRate = 44100;
        auto writer = MediaWriter::create(clip, settings);
        std::vector<int16_t> silence(44100 / kFps, 0);
        for (int k = 0; k < kFps * kSeconds; ++k) {
            writer->appendVideo(screenFrame(k), k);
            writer->appendAudio(silence.data(), int(silence.size()));
        }
        writer->finish();
    }

    const QString ourGif = dir.filePath("ours.gif"), cliGif = dir.filePath("cli.gif");
    const double tOurGif = seconds(
        [&] { MediaExport::exportGIFBlocking(clip, std::nullopt, kGifFps, kGifWidth, ourGif); });
    // The same width as ours: the clip's when it is narrower than the largest width.
    const int gifWidth = kGifWidth > 0 ? std::min(kGifWidth, kSize.width()) : kSize.width();
    const double tCliGif = seconds([&] {
        ffmpeg({"-i", clip, "-lavfi",
                QStringLiteral("fps=%1,scale=%2:-2,split[a][b];[a]palettegen[p];[b][p]paletteuse")
                    .arg(kGifFps)
                    .arg(gifWidth),
                cliGif});
    });

    const QString ourMp4 = dir.filePath("ours.mp4"), cliMp4 = dir.filePath("cli.mp4");
    const double tOurMp4 = seconds([&] {
        MediaExport::exportMP4Blocking(clip, std::nullopt, MP4Quality::original, false, ourMp4);
    });
    const double tCliMp4 = seconds([&] {
        ffmpeg({"-i", clip, "-c:v", "libx264", "-crf", "20", "-preset", "medium", "-pix_fmt",
                "yuv420p", "-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", cliMp4});
    });

    std::printf("clip: %dx%d, %d s at %d fps, screen-like\n", kSize.width(), kSize.height(),
                kSeconds, kFps);
    std::printf("gif at %d fps, %d px wide (the recording's defaults)\n", kGifFps, gifWidth);
    std::printf("gif  ours: %.2f s %lld bytes ssim %.4f\n", tOurGif, bytes(ourGif),
                ssim(ourGif, clip, kGifFps, gifWidth));
    std::printf("gif  ffmpeg: %.2f s %lld bytes ssim %.4f\n", tCliGif, bytes(cliGif),
                ssim(cliGif, clip, kGifFps, gifWidth));
    // Two byte-identical files would mean the bench compares ffmpeg with itself.
    std::printf("gif files %s\n",
                contents(ourGif) == contents(cliGif) ? "identical" : "differ (two encoders)");
    std::printf("mp4  ours: %.2f s %lld bytes ssim %.4f\n", tOurMp4, bytes(ourMp4),
                ssim(ourMp4, clip, kFps));
    std::printf("mp4  ffmpeg: %.2f s %lld bytes ssim %.4f\n", tCliMp4, bytes(cliMp4),
                ssim(cliMp4, clip, kFps));
    std::printf("ratio (ours / ffmpeg): gif time %.2f size %.2f, mp4 time %.2f size %.2f\n",
                tOurGif / tCliGif, double(bytes(ourGif)) / bytes(cliGif), tOurMp4 / tCliMp4,
                double(bytes(ourMp4)) / bytes(cliMp4));
    return 0;
}
