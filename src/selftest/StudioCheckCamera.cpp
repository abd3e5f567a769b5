// The Studio self-check's camera path: a synthetic camera movie beside the source, frames
// drawn with the camera bubble through two layout changes, the export with the camera, the
// composition's camera track, and an export with the camera's background removed.
#include "selftest/StudioCheckRun.h"

#include "platform/media/MediaReader.h"
#include "selftest/CommandLineMode.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioRenderer.h"
#include "util/FileUtil.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

constexpr int kSeconds = 4;
constexpr int kFps = 30;
constexpr QSize kCameraSize(640, 480);

CameraSpan cameraSpan(double start, double end, CameraLayout layout) {
    CameraSpan span;
    span.start = start;
    span.end = end;
    span.layout = layout;
    return span;
}

} // namespace

void StudioCheckRun::camera() {
    // The name under which the Studio finds a recording's camera movie.
    const QString cameraMovie = FileUtil::besideFile(source_, QStringLiteral("camera.mp4"));
    VideoSelfTest::writeSynthetic(cameraMovie, kSeconds, kFps, kCameraSize);

    StudioSettings withCamera = project_;
    withCamera.setZoomEnabled(false);
    withCamera.setCameraSpans(
        {cameraSpan(1.2, 2.2, CameraLayout::side), cameraSpan(2.8, 3.8, CameraLayout::camera)});
    const std::shared_ptr<const StudioRenderer> renderer = rendererFor(withCamera, true);
    const std::unique_ptr<MediaReader> cameraFrames = MediaReader::open(cameraMovie);

    // Before both spans, 0.12 s into the side-by-side one, inside it, inside the camera-only one.
    for (const double t : {0.5, 1.32, 1.7, 3.3}) {
        writeFrame(*renderer, t, QString::asprintf("camera-%.2f.png", t), cameraFrames.get());
        const CameraFrameState state = renderer->cameraState(t);
        CommandLineMode::printLine(QString::asprintf(
            "camera t=%.2f: screen %.0fx%.0f at %.0f,%.0f alpha %.2f; camera %.0fx%.0f at "
            "%.0f,%.0f alpha %.2f",
            t, state.screen.width(), state.screen.height(), state.screen.left(), state.screen.top(),
            state.screenAlpha, state.camera.width(), state.camera.height(), state.camera.left(),
            state.camera.top(), state.cameraAlpha));
    }

    QElapsedTimer elapsed;
    elapsed.start();
    const QString exported = file(QStringLiteral("studio-camera.mp4"));
    exportTo(renderer, exported);
    const std::optional<VideoInfo> info = VideoInfo::load(exported);
    CommandLineMode::printLine(QStringLiteral("camera export: %1s %2 in %3s")
                                   .arg(QString::asprintf("%.2f", durationOf(info)), sizeText(info),
                                        QString::asprintf("%.1f", elapsed.nsecsElapsed() / 1e9)));

    const StudioComposer::Result composed =
        StudioComposer::build(source_, withCamera, kSeconds, {}, cameraMovie, probes_);
    expect(composed.cameraTrackID.has_value());
    CommandLineMode::printLine(
        QStringLiteral("camera track in the edited movie: ") +
        (composed.cameraTrackID ? QStringLiteral("yes") : QStringLiteral("MISSING")));

    // A frame of the exported movie as it stands, not drawn again.
    const std::unique_ptr<MediaReader> exportedFrames = MediaReader::open(exported);
    CommandLineMode::writePNG(pictureAt(*exportedFrames, 3.3, QStringLiteral("camera export")),
                              file(QStringLiteral("camera-export-3.30.png")));

    StudioSettings cutout = withCamera;
    cutout.setCameraRemoveBackground(true);
    exportTo(rendererFor(cutout, true), file(QStringLiteral("studio-camera-cutout.mp4")));
    CommandLineMode::printLine(QStringLiteral("camera cutout export: ok"));

    // Later groups export the source without a camera beside it.
    QFile::remove(cameraMovie);
}
