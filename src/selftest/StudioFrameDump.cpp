#include "selftest/StudioFrameDump.h"

#include "background/BackgroundCaches.h"
#include "core/FailureMessage.h"
#include "platform/media/MediaProbeCache.h"
#include "platform/media/MediaTracks.h"
#include "recording/core/CursorTrack.h"
#include "selftest/CommandLineMode.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioPlayer.h"
#include "util/FileUtil.h"
#include "util/VideoInfo.h"

#include <QFile>
#include <atomic>
#include <cmath>

namespace StudioFrameDump {

namespace {

constexpr double kFps = 30;
// How often and how long the player is waited for before its frame is asked for anyway.
constexpr int kReadyPolls = 100;
constexpr int kPollMs = 50;
// Time the player is given after its seek before its frame is taken.
constexpr int kSettleMs = 400;

QString typeText(CompositionTrack::Kind kind) {
    return MediaTracks::typeText(kind == CompositionTrack::Kind::video
                                     ? MediaTracks::Track::Kind::video
                                     : MediaTracks::Track::Kind::audio);
}

// The project beside the video, or the built-in defaults when it cannot be read.
StudioSettings projectOf(const QString& video) {
    QFile file(StudioSettings::fileFor(video));
    if (!file.open(QIODevice::ReadOnly))
        return StudioSettings();
    try {
        return StudioSettings::fromJson(file.readAll());
    } catch (const std::exception&) {
        return StudioSettings();
    }
}

void printError(const QString& message) {
    CommandLineMode::printLine(QStringLiteral("error: ") + message);
}

// One frame of a Studio recording, drawn once as the export draws it and once by the
// player, with what the Studio sees of the recording.
class FrameDump {
public:
    FrameDump(QString video, double seconds, QString output)
        : video_(std::move(video))
        , seconds_(seconds)
        , output_(std::move(output))
        , playerOutput_(FileUtil::besideFile(output_, QStringLiteral("player.png"))) {}

    // False when a step failed or had nothing to show; its line says why.
    bool run() {
        if (seconds_ < 0) {
            printError(QStringLiteral("The time must be 0 or later, not %1 s")
                           .arg(CommandLineMode::number(seconds_)));
            return false;
        }
        try {
            // Neither picture may replace the recording or a file the Studio keeps beside it.
            StudioExport::checkDestination(video_, output_);
            StudioExport::checkDestination(video_, playerOutput_);
        } catch (...) {
            printError(failureMessage(std::current_exception()));
            return false;
        }
        return CommandLineMode::runWhileSpinning([this] { return exportSide(); }) && playerSide();
    }

private:
    // The recording as the Studio reads it and the frame as the export draws it. Worker thread.
    bool exportSide() {
        try {
            const std::optional<VideoInfo> info = VideoInfo::load(video_);
            if (!info) {
                CommandLineMode::printLine(QStringLiteral("not a video"));
                return false;
            }
            const StudioSettings project = projectOf(video_);
            std::shared_ptr<const CursorTrack> track;
            if (std::optional<CursorTrack> loaded = CursorTrack::load(CursorTrack::fileFor(video_)))
                track = std::make_shared<const CursorTrack>(std::move(*loaded));
            const QString cameraFile = FileUtil::besideFile(video_, QStringLiteral("camera.mp4"));
            const bool hasCamera = QFile::exists(cameraFile);
            CommandLineMode::printLine(
                QStringLiteral("video %1 %2; camera file: %3; layout %4")
                    .arg(CommandLineMode::size(QSizeF(info->naturalSize)),
                         QString::asprintf("%.2fs", info->duration),
                         hasCamera ? QStringLiteral("yes") : QStringLiteral("no"),
                         toString(project.cameraLayout())));

            // The renderer draws the picture upright, as the frame source hands it over.
            renderer_ = std::make_shared<const StudioRenderer>(
                project, QSizeF(info->displaySize()), info->duration, kFps, track, hasCamera,
                std::nullopt, nullptr, backgrounds_.pictures);
            MediaProbeCache probes;
            composition_ = std::make_shared<const StudioComposer::Result>(StudioComposer::build(
                video_, project, info->duration,
                track ? track->clicks : QList<CursorTrack::Click>(),
                hasCamera ? std::optional(cameraFile) : std::nullopt, probes));
            printComposition();

            const CameraFrameState state = renderer_->cameraState(seconds_);
            CommandLineMode::printLine(
                QString::asprintf("camera state at %.2fs: rect %.0f,%.0f %.0fx%.0f alpha %.2f",
                                  seconds_, state.camera.left(), state.camera.top(),
                                  state.camera.width(), state.camera.height(), state.cameraAlpha));

            // The edited movie's moment of the source time, on the composition's clock.
            outputTime_ = CompositionTime::seconds(
                CompositionTime::ticks(composition_->timeline.outputClamped(seconds_)));
            const StudioFramePlan plan = StudioExport::composition(composition_, renderer_);
            CommandLineMode::writePNG(plan.makeSource()->frame(outputTime_), output_);
            CommandLineMode::printLine(QStringLiteral("wrote ") + output_);
            return true;
        } catch (...) {
            printError(failureMessage(std::current_exception()));
            return false;
        }
    }

    void printComposition() const {
        CommandLineMode::printLine(QStringLiteral("camera track in the movie: %1; screen track %2")
                                       .arg(composition_->cameraTrackID
                                                ? QString::number(*composition_->cameraTrackID)
                                                : QStringLiteral("none"))
                                       .arg(composition_->screenTrackID));
        for (const CompositionTrack& track : composition_->composition.tracks())
            CommandLineMode::printLine(
                QStringLiteral("  track %1 %2: %3 segments, %4")
                    .arg(track.id())
                    .arg(typeText(track.kind()))
                    .arg(track.segments().size())
                    .arg(QString::asprintf("%.2f-%.2fs", 0.0,
                                           CompositionTime::seconds(track.end()))));
    }

    // The same moment through the Studio's player, which is never started. GUI thread.
    bool playerSide() {
        StudioPlayer player(false);
        player.replaceItem(std::make_shared<const StudioFramePlan>(
            StudioExport::composition(composition_, renderer_)));
        for (int poll = 0; poll < kReadyPolls && player.status() != StudioPlayer::Status::ready;
             ++poll)
            CommandLineMode::spinFor(kPollMs);
        std::atomic<bool> sought = false;
        player.seek(outputTime_, [&sought] { sought = true; });
        CommandLineMode::spinUntil(sought);
        CommandLineMode::spinFor(kSettleMs);

        const int status = int(player.status());
        if (!shows(player, outputTime_)) {
            CommandLineMode::printLine(QStringLiteral("player frame: none (status %1, error %2)")
                                           .arg(status)
                                           .arg(player.error().value_or(QStringLiteral("nil"))));
            return false;
        }
        const QImage frame = player.frame();
        const bool written = CommandLineMode::runWhileSpinning([&] {
            try {
                CommandLineMode::writePNG(frame, playerOutput_);
                return true;
            } catch (...) {
                printError(failureMessage(std::current_exception()));
                return false;
            }
        });
        if (written)
            CommandLineMode::printLine(QStringLiteral("player frame: wrote %1 (status %2)")
                                           .arg(playerOutput_)
                                           .arg(status));
        return written;
    }

    // Whether the player's picture is the frame on screen at output time `t`: the frame that
    // starts at or before it, the last frame for a time at the end.
    static bool shows(const StudioPlayer& player, double t) {
        if (player.frame().isNull() || !player.item())
            return false;
        const double start = player.frameTime();
        const double length = 1.0 / player.item()->fps;
        const bool last = start + length >= player.duration() - 1e-6;
        return start <= t + 1e-6 && (t < start + length - 1e-6 || last);
    }

    QString video_;
    double seconds_;
    QString output_;
    QString playerOutput_;
    // What the renderer's fills draw from: caches of the dump's own.
    BackgroundCaches backgrounds_{nullptr};
    std::shared_ptr<const StudioRenderer> renderer_;
    std::shared_ptr<const StudioComposer::Result> composition_;
    double outputTime_ = 0;
};

} // namespace

std::optional<int> runIfRequested(const QStringList& args) {
    const auto taken = CommandLineMode::arguments(args, QStringLiteral("--studio-frame"), 3);
    if (!taken)
        return std::nullopt;
    const std::optional<double> seconds = CommandLineMode::seconds(taken->at(1));
    if (!seconds)
        return std::nullopt;
    CommandLineMode::ensureApplication();
    CommandLineMode::makeOutputUnbuffered();
    return FrameDump(taken->at(0), *seconds, taken->at(2)).run() ? 0 : 1;
}

} // namespace StudioFrameDump
