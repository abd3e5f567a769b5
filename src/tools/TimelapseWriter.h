#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// Joins the frame files of an interval capture run into a silent H.264 MPEG-4 video, frame
// i of the list shown from i / fps on. Frames are read one at a time, so memory holds only
// the frame being written.
namespace TimelapseWriter {

// The largest picture a timelapse gets, in pixels: no wider than this, and no larger in
// area, so a tall portrait frame is capped as well as a wide one.
inline constexpr int maxWidth = 3840;
inline constexpr qint64 maxArea = 3840LL * 2160;

// The video size for a first frame of `frame` pixels: the width capped at maxWidth, the
// height following the aspect ratio (truncated), then, when the area is above maxArea,
// both scaled down to it; both sides even. Empty for an empty frame.
QSize videoSize(QSize frame);

// Writes `frames` (image files, in order) to `output` at `fps` and gives the number of
// frames written. The size comes from the first frame that reads; a file that does not read
// is skipped and the picture before it stays on screen one frame time longer. Every frame
// is fitted into the picture, centred on black. An existing file at `output` is replaced
// only by a finished video. Blocking: run it on a worker. Throws RecorderError
// ("Unreadable frame" when no file reads) or the media layer's error.
int make(const QStringList& frames, int fps, const QString& output);

} // namespace TimelapseWriter
