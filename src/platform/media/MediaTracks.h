#pragma once

#include <QString>
#include <vector>

// The tracks of a movie file as its container lists them, read without decoding.
namespace MediaTracks {

struct Track {
    enum class Kind { video, audio, subtitle, data, other };
    int id = 0; // the container's own track number (an MPEG-4 track ID)
    Kind kind = Kind::other;
    double start = 0; // seconds on the movie's time line
    double end = 0;
};

// Every track in file order. Throws MediaError when the file cannot be read.
std::vector<Track> list(const QString& path);

// The four-character media type of a kind, as an MPEG-4 handler names it: "vide", "soun",
// "sbtl", "meta", or "????" for anything else.
QString typeText(Track::Kind kind);

} // namespace MediaTracks
