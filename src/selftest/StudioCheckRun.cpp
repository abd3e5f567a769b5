/*
 * Runs the Studio self-check's groups one after another on a synthetic movie and supplies the
 * helpers they share for rendering, exporting and describing results. The groups pass state on
 * through members, so their order matters: sources() provides the movie, cursor track and project,
 * layout() the landscape renderer and the frame reader, and editTimeline() the edited project that
 * the next groups extend. Mismatches are collected through expect() and let the run continue,
 * whereas an exception ends it.
 */
#include "selftest/StudioCheckRun.h"

#include "core/FailureMessage.h"
#include "export/MediaExport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "selftest/CommandLineMode.h"
#include "selftest/StudioSelfTest.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/SmartZoom.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <exception>

namespace {

// Used for writing the movie, for the zoom segments and for the renderers, which must all agree on
// length, frame rate and size.
constexpr int kSeconds = 4;
constexpr int kFps = 30;
constexpr QSize kSourceSize(960, 540);

QString fixed(const char* format, double v) {
    return QString::asprintf(format, v);
}

} // namespace

StudioCheckRun::StudioCheckRun(QString folder)
    : dir_(std::move(folder)) {}

StudioCheckRun::~StudioCheckRun() = default;

// A failed expectation still lets the remaining groups run and print. An exception skips them,
// since they may need what the failed group was to leave behind, and the result is false whatever
// passed before.
bool StudioCheckRun::run() {
    try {
        sources();
        automaticZoom();
        layout();
        landscapeFrames();
        landscapeExport();
        verticalExport();
        legacyProject();
        editTimeline();
        editedFrames();
        idleCursor();
        editedComposition();
        editedExportResult();
        camera();
        voicePresence();
        voiceCleanup();
        deviceFrame();
        silentTranscription();
        automaticEdits();
        captionGrouping();
    } catch (...) {
        // The catch takes exceptions of any type, so the message is drawn from the current
        // exception pointer rather than from a named object.
        CommandLineMode::printLine(QStringLiteral("error: ") +
                                   failureMessage(std::current_exception()));
        return false;
    }
    return asExpected_;
}

// One bad result sticks: after a false, later good ones cannot turn the flag back.
void StudioCheckRun::expect(bool good) {
    asExpected_ = asExpected_ && good;
}

// The renderer receives track_ as it is at this moment, so sources() must have run before. The
// result is shared and constant, which lets one renderer serve both single frames and an export.
std::shared_ptr<const StudioRenderer> StudioCheckRun::rendererFor(const StudioSettings& settings,
                                                                  bool hasCamera) const {
    return std::make_shared<const StudioRenderer>(settings, QSizeF(kSourceSize), kSeconds, kFps,
                                                  track_, hasCamera, std::nullopt, nullptr,
                                                  backgrounds_.pictures);
}

// A missing frame throws instead of giving an empty picture, so it ends the whole run through the
// catch in run().
QImage StudioCheckRun::pictureAt(MediaReader& reader, double t, const QString& what) {
    std::optional<QImage> picture = reader.frameAt(t);
    if (!picture)
        throw MediaError(QStringLiteral("No frame of the %1 at %2 s").arg(what).arg(t));
    return picture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Reads the source through frames_, which layout() opens, so it cannot be called earlier. Without
// a camera reader the renderer is given a null camera picture.
void StudioCheckRun::writeFrame(const StudioRenderer& renderer, double t, const QString& name,
                                MediaReader* camera) {
    const QImage screen = pictureAt(*frames_, t, QStringLiteral("source"));
    const QImage cameraPicture =
        camera ? pictureAt(*camera, t, QStringLiteral("camera movie")) : QImage();
    const QImage frame = renderer.render(screen, cameraPicture, {}, t);
    // An empty rendering leaves no file and does not change the result of the run.
    if (frame.isNull())
        return;
    CommandLineMode::writePNG(frame, file(name));
}

// Returns only after the export has ended, so callers can read the movie straight away. The
// pointer is taken by value and moved on; a caller passing a member such as landscape_ keeps its
// own share.
void StudioCheckRun::exportTo(std::shared_ptr<const StudioRenderer> renderer,
                              const QString& movie) {
    StudioExport::exportMovieBlocking(source_, std::move(renderer), false, movie,
                                      StudioExport::GifOptions{});
}

// An unreadable movie shows as size zero here and as -1 in durationOf(), a length no real movie
// has, so the printed line gives it away.
QString StudioCheckRun::sizeText(const std::optional<VideoInfo>& info) {
    return CommandLineMode::size(info ? QSizeF(info->naturalSize) : QSizeF(0, 0));
}

double StudioCheckRun::durationOf(const std::optional<VideoInfo>& info) {
    return info ? info->duration : -1.0;
}

// The source movie, its cursor track and no project of an earlier run.
void StudioCheckRun::sources() {
    source_ = file(QStringLiteral("studio-src.mp4"));
    VideoSelfTest::writeSynthetic(source_, kSeconds, kFps, kSourceSize);
    const CursorTrack track = StudioSelfTest::syntheticTrack();
    track.save(source_);
    QFile::remove(StudioSettings::fileFor(source_));
    track_ = std::make_shared<const CursorTrack>(track);
    // The zooms come from the track's clicks; later projects are copies of project_ and start with
    // these segments.
    project_.setSegments(SmartZoom::segments(track.clicks, kSeconds, 2));
}

void StudioCheckRun::automaticZoom() {
    QStringList pieces;
    for (const ZoomSegment& s : project_.segments())
        pieces << QString::asprintf("%.1f-%.1fs x%.1f", s.start, s.end, s.scale);
    CommandLineMode::printLine(QStringLiteral("zooms: ") + pieces.join(QStringLiteral(", ")));
}

// The landscape renderer's layout and its zoom at five moments.
void StudioCheckRun::layout() {
    landscape_ = rendererFor(project_);
    CommandLineMode::printLine(QStringLiteral("canvas %1, video rect %2")
                                   .arg(CommandLineMode::size(QSizeF(landscape_->canvas())),
                                        CommandLineMode::rect(landscape_->videoRect())));
    for (const double t : {0.05, 1.0, 1.5, 2.85, 3.3})
        CommandLineMode::printLine(
            QStringLiteral("t=%1 zoom %2")
                .arg(fixed("%.2f", t), fixed("%.2f", landscape_->camera(t).scale)));
    // Opened here because landscapeFrames(), which comes next, draws through writeFrame().
    frames_ = MediaReader::open(source_);
}

void StudioCheckRun::landscapeFrames() {
    // Two decimals keep the file names apart, for example frame-0.05.png and frame-0.62.png.
    for (const double t : {0.05, 0.62, 1.5, 2.85, 3.3})
        writeFrame(*landscape_, t, QString::asprintf("frame-%.2f.png", t));
}

void StudioCheckRun::landscapeExport() {
    QElapsedTimer elapsed;
    elapsed.start();
    const QString movie = file(QStringLiteral("studio-landscape.mp4"));
    exportTo(landscape_, movie);
    const auto info = VideoInfo::load(movie);
    // Taken after the movie has been loaded again, so the printed time includes reading its
    // information as well as the export.
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    CommandLineMode::printLine(QStringLiteral("landscape export: %1s %2 in %3s, %4")
                                   .arg(fixed("%.2f", durationOf(info)), sizeText(info),
                                        fixed("%.1f", seconds),
                                        MediaExport::fileSizeString(movie)));
}

// The same project re-cut to the vertical format.
void StudioCheckRun::verticalExport() {
    // Changes a copy, because the edited and camera groups start from project_ and need its format
    // unchanged.
    StudioSettings vertical = project_;
    vertical.setFormat(StudioFormat::vertical);
    const QString movie = file(QStringLiteral("studio-vertical.mp4"));
    exportTo(rendererFor(vertical), movie);
    const auto info = VideoInfo::load(movie);
    // The audio flag is read only if the movie could be loaded; otherwise the line says "no", next
    // to a length of -1.00.
    CommandLineMode::printLine(
        QStringLiteral("vertical export: %1s %2, audio=%3")
            .arg(fixed("%.2f", durationOf(info)), sizeText(info),
                 info && info->hasAudio ? QStringLiteral("yes") : QStringLiteral("no")));
}
