#include "recording/core/CameraTrackFile.h"

#include "platform/media/MediaReader.h"

#include <QFile>
#include <algorithm>

namespace CameraTrackFile {

std::vector<MediaRemux::Piece> pieces(double cameraStart, const QList<Segment>& segments,
                                      const QList<double>& durations, double stopHost,
                                      double rawDuration) {
    std::vector<MediaRemux::Piece> result;
    double position = 0; // on the joined video's timeline
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        const double d = i < durations.size()
                             ? durations[i]
                             : std::max(0.0, segment.end.value_or(stopHost) - segment.start);
        // Positive when the camera's first frame came after the segment began: the piece
        // then starts that much later on the track and is that much shorter.
        const double lag = cameraStart - segment.start;
        const double localStart = std::max(segment.start - cameraStart, 0.0);
        double localEnd = localStart + d - (lag >= 0 ? lag : 0);
        localEnd = std::min(localEnd, rawDuration);
        if (localEnd - localStart > 0.01)
            result.push_back({localStart, localEnd, position + std::max(lag, 0.0)});
        position += d;
    }
    return result;
}

void align(const QString& raw, double cameraStart, const QList<Segment>& segments,
           const QList<double>& durations, double stopHost, const QString& to) {
    const MediaProbe probe = MediaReader::open(raw)->probe();
    if (!probe.hasVideo)
        return;
    QFile::remove(to);
    MediaRemux::cutVideo(raw, pieces(cameraStart, segments, durations, stopHost, probe.duration),
                         to);
}

} // namespace CameraTrackFile
