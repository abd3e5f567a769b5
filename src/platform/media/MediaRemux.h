#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Copies movies into an MPEG-4 file without decoding or encoding the pictures: the compressed
// video and audio samples are laid one file after the other, each stream staying its own
// track. Only video and sound are kept (data, time code and subtitle tracks and cover
// pictures are left out); sound MPEG-4 cannot hold (PCM) is encoded as AAC on the way.
namespace MediaRemux {

// Writes `inputs`, in order, back to back into `output` (created 0600; any file there is
// replaced) and returns how many seconds each input gave, 0 for one that is missing, cannot
// be opened or holds nothing. An input cut off in the middle (a crash while it was written)
// ends where its readable part ends. The streams are those of the first input that has any;
// a later input's stream goes to the track of the same index when it is of the same kind
// and codec, otherwise it is left out. No file is made when no input gives a sample.
// Throws MediaError when the output cannot be written or holds video MPEG-4 cannot carry
// (a partial output is removed).
std::vector<double> concatenate(const QStringList& inputs, const QString& output);

// One movie of any container the media layer reads, as an MPEG-4 file `output` (created 0600;
// any file there is replaced): copied as concatenate() copies it, or, when its pictures
// cannot be copied into MPEG-4, encoded again (H.264, AAC). False, leaving no file, when
// nothing playable came of it.
bool toMP4(const QString& input, const QString& output);

// One stretch of a movie to copy: input seconds `from` … `to`, placed so that input time
// `from` lands on output time `at`.
struct Piece {
    double from = 0;
    double to = 0;
    double at = 0;
};

// Copies the first video track of `input` piece by piece into `output` (created 0600; any
// file there is replaced), in the pieces' order, which must place them one after the other.
// A copy cannot start between key frames: each piece starts at the first key frame at or
// after its `from` and keeps its true place (`at` + key − `from`), so a piece loses at most
// one key-frame interval at its start; it ends with the last sample that starts before
// `to`. Input times count from the track's first sample. Stretches the pieces leave out
// hold no new picture. Returns false, writing nothing, when the input has no video track or
// no piece gives a sample. Throws MediaError when the input cannot be read or the output
// cannot be written (a partial output is removed).
bool cutVideo(const QString& input, const std::vector<Piece>& pieces, const QString& output);

} // namespace MediaRemux
