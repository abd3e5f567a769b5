#pragma once

#include "platform/media/StopCheck.h"
#include "studio/render/StudioFramePlan.h"
#include "studio/render/StudioMovieWriter.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <memory>

class Defaults;

// Puts the Studio's composition and rendering together: the frame plan that the preview
// player and the export share, and the export of the edited movie.
namespace StudioExport {

// The frame plan of a built composition drawn by `renderer`: the renderer's canvas and
// frame rate; the camera track only when the renderer draws a camera and the composition
// has one; a person segmenter only for such a camera drawn without its background.
StudioFramePlan composition(std::shared_ptr<const StudioComposer::Result> result,
                            std::shared_ptr<const StudioRenderer> renderer);

// How an exported GIF samples the movie.
struct GifOptions {
    int fps = 15;       // frames per second, at least 5
    int maxWidth = 800; // 0: the canvas width
};
// "gifFPS" (raised to 5) and "gifMaxWidth" (0 keeps the width), 15 and 800 when unset.
GifOptions gifOptions(const Defaults& defaults);

// Throws RecorderError when `to` names the recording itself or one of the files the Studio
// keeps beside it (camera movie, cleaned voice, cursor track, project), which an export
// must never replace.
void checkDestination(const QString& source, const QString& to);

// Writes the edited movie of the recording at `source` as drawn by `renderer` (made for
// this export; its project document is the one exported) to `to`: an MPEG-4 movie (HEVC
// when the project asks for it), or with `gif` an animated GIF made from a temporary movie
// that is removed whatever happens. Builds its own composition, so later edits do not reach
// the file. False when `stop` ended it early; nothing is then written. Throws RecorderError
// (a refused destination, a movie too short for one frame), the composer's errors, StudioFrameError
// and MediaError. An existing file at `to` is replaced only by a finished export. Blocks.
bool exportMovieBlocking(const QString& source, std::shared_ptr<const StudioRenderer> renderer,
                         bool gif, const QString& to, const GifOptions& gifOptions,
                         const StopCheck& stop = {},
                         const StudioMovieWriter::Encoding& encoding = {});

// Where exports run: a pool of their own, never the global one. Qt spreads its own image
// drawing over the global pool and waits for it; an export that held a global thread while
// its render threads drew could leave none for that drawing (two exports on two cores
// stopped for good). Never destroyed; quitting waits a moment for it, like the global pool.
QThreadPool& pool();

// The same on the export pool. Cancelling the future stops the export and leaves no file.
QFuture<void> exportMovie(QString source, std::shared_ptr<const StudioRenderer> renderer, bool gif,
                          QString to, GifOptions gifs);

} // namespace StudioExport
