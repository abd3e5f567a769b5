#include "selftest/StudioSelfTest.h"

#include "core/ScreenImage.h"
#include "export/ImageExport.h"
#include "export/MediaExport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "recording/CursorTrack.h"
#include "selftest/CommandLineMode.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/SmartZoom.h"
#include "studio/StudioExport.h"
#include "studio/StudioRenderer.h"
#include "studio/StudioSettings.h"
#include "util/VideoInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <exception>

namespace StudioSelfTest {

namespace {

constexpr int kSeconds = 4;
constexpr int kFps = 30;
constexpr QSize kSourceSize(960, 540);

QString fixed(const char* format, double v) {
    return QString::asprintf(format, v);
}

// One run of the check groups over the shared sources; the first failure ends it.
class Run {
public:
    explicit Run(QString folder)
        : dir_(std::move(folder)) {}

    // False when a step failed (its "error: " line printed).
    bool run() {
        try {
            sources();
            automaticZoom();
            layout();
            landscapeFrames();
            landscapeExport();
            verticalExport();
        } catch (const std::exception& e) {
            CommandLineMode::printLine(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
            return false;
        }
        return true;
    }

private:
    QString file(const QString& name) const { return dir_.filePath(name); }

    std::shared_ptr<const StudioRenderer> rendererFor(const StudioSettings& settings) const {
        return std::make_shared<const StudioRenderer>(settings, QSizeF(kSourceSize), kSeconds, kFps,
                                                      track_, false, std::nullopt);
    }

    // Group 1: the source movie, its cursor track and no project of an earlier run.
    void sources() {
        source_ = file(QStringLiteral("studio-src.mp4"));
        VideoSelfTest::writeSynthetic(source_, kSeconds, kFps, kSourceSize);
        const CursorTrack track = syntheticTrack();
        track.save(source_);
        QFile::remove(StudioSettings::fileFor(source_));
        track_ = std::make_shared<const CursorTrack>(track);
        project_.setSegments(SmartZoom::segments(track.clicks, kSeconds, 2));
    }

    // Group 2.
    void automaticZoom() {
        QStringList pieces;
        for (const ZoomSegment& s : project_.segments())
            pieces << QString::asprintf("%.1f-%.1fs x%.1f", s.start, s.end, s.scale);
        CommandLineMode::printLine(QStringLiteral("zooms: ") + pieces.join(QStringLiteral(", ")));
    }

    // Group 3: the landscape renderer's layout and its zoom at five moments.
    void layout() {
        landscape_ = rendererFor(project_);
        CommandLineMode::printLine(QStringLiteral("canvas %1, video rect %2")
                                       .arg(CommandLineMode::size(QSizeF(landscape_->canvas())),
                                            CommandLineMode::rect(landscape_->videoRect())));
        for (const double t : {0.05, 1.0, 1.5, 2.85, 3.3})
            CommandLineMode::printLine(
                QStringLiteral("t=%1 zoom %2")
                    .arg(fixed("%.2f", t), fixed("%.2f", landscape_->camera(t).scale)));
        frames_ = MediaReader::open(source_);
    }

    // Group 4: rendered frames of the source; a frame that cannot be had is skipped.
    void landscapeFrames() {
        for (const double t : {0.05, 0.62, 1.5, 2.85, 3.3}) {
            std::optional<QImage> picture = frames_->frameAt(t);
            if (!picture)
                throw MediaError(QStringLiteral("No frame of the source at %1 s").arg(t));
            QImage screen = picture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage frame = landscape_->render(screen, {}, {}, t);
            if (frame.isNull())
                continue;
            ImageExport::writeTo(ScreenImage{frame, 1.0},
                                 file(QString::asprintf("frame-%.2f.png", t)), ImageFormat::png);
        }
    }

    // Group 5.
    void landscapeExport() {
        QElapsedTimer elapsed;
        elapsed.start();
        const QString movie = file(QStringLiteral("studio-landscape.mp4"));
        exportTo(landscape_, movie);
        const auto info = VideoInfo::load(movie);
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        CommandLineMode::printLine(QStringLiteral("landscape export: %1s %2 in %3s, %4")
                                       .arg(fixed("%.2f", info ? info->duration : -1.0),
                                            sizeText(info), fixed("%.1f", seconds),
                                            MediaExport::fileSizeString(movie)));
    }

    // Group 6: the same project re-cut to the vertical format.
    void verticalExport() {
        StudioSettings vertical = project_;
        vertical.setFormat(StudioFormat::vertical);
        const QString movie = file(QStringLiteral("studio-vertical.mp4"));
        exportTo(rendererFor(vertical), movie);
        const auto info = VideoInfo::load(movie);
        CommandLineMode::printLine(
            QStringLiteral("vertical export: %1s %2, audio=%3")
                .arg(fixed("%.2f", info ? info->duration : -1.0), sizeText(info),
                     info && info->hasAudio ? QStringLiteral("yes") : QStringLiteral("no")));
    }

    void exportTo(std::shared_ptr<const StudioRenderer> renderer, const QString& movie) {
        StudioExport::exportMovieBlocking(source_, std::move(renderer), false, movie,
                                          StudioExport::GifOptions{});
    }

    static QString sizeText(const std::optional<VideoInfo>& info) {
        return CommandLineMode::size(info ? QSizeF(info->naturalSize) : QSizeF(0, 0));
    }

    QDir dir_;
    QString source_;
    std::shared_ptr<const CursorTrack> track_;
    StudioSettings project_;
    std::shared_ptr<const StudioRenderer> landscape_;
    std::unique_ptr<MediaReader> frames_;
};

} // namespace

CursorTrack syntheticTrack() {
    CursorTrack track;
    track.region = QRectF(QPointF(0, 0), QSizeF(kSourceSize));
    for (int i = 0; i <= 240; ++i) {
        const double t = i / 60.0;
        double x, y;
        if (t < 1.6) {
            x = 0.2 + 0.32 * t;
            y = 0.3 + 0.08 * t;
        } else if (t < 2.6) {
            x = 0.72;
            y = 0.43;
        } else {
            x = 0.72 - 0.5 * (t - 2.6);
            y = 0.43 + 0.3 * (t - 2.6);
        }
        track.samples.append({t, x + 0.004 * std::sin(40 * t), y + 0.004 * std::cos(37 * t)});
    }
    track.clicks = {{1.1, 0.55, 0.39}, {1.5, 0.68, 0.42}, {3.2, 0.42, 0.61}};
    track.cursorHidden = true;
    return track;
}

std::optional<int> runIfRequested(const QStringList& args) {
    const auto folder = CommandLineMode::folderMode(args, QStringLiteral("--studio-test"));
    if (!folder)
        return std::nullopt;
    return CommandLineMode::runWhileSpinning([&] { return Run(*folder).run(); }) ? 0 : 1;
}

} // namespace StudioSelfTest
