#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Copies movies into an MPEG-4 file without decoding or encoding: the compressed video and
// audio samples are laid one file after the other, each stream staying its own track.
namespace MediaRemux {

// Writes `inputs`, in order, back to back into `output` (created 0600; any file there is
// replaced) and returns how many seconds each input gave, 0 for one that is missing, cannot
// be opened or holds nothing. An input cut off in the middle (a crash while it was written)
// ends where its readable part ends. The streams are those of the first input that has any;
// a later input's stream goes to the track of the same index when it is of the same kind
// and codec, otherwise it is left out. No file is made when no input gives a sample.
// Throws MediaError when the output cannot be written (a partial output is removed).
std::vector<double> concatenate(const QStringList& inputs, const QString& output);

} // namespace MediaRemux
