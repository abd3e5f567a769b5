#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The files of one screen recording in the library folder, all named after one base:
// "<base>.part<N>.mov" segments (N = 1, 2, …), the join target "<base>.joined.mp4" and the
// final "<base>.mp4".
namespace SegmentFiles {

// "<output without its extension>.part<number>.mov": ABC.mp4 gives ABC.part1.mov, …
QString segmentPath(const QString& output, int number);

// The final recording a segment belongs to: the text before the last ".part" of its name,
// followed by ".mp4", in the same folder. None unless the extension is exactly "mov" and the
// name holds ".part".
std::optional<QString> base(const QString& path);

// N of a "….part<N>.mov" name; 0 when the text after the last ".part" is empty or not a
// decimal number, or there is none.
int partNumber(const QString& path);

// Lays the segments that exist back to back into `output` without re-encoding, then
// deletes them. Returns one duration in seconds per segment given, in order: 0 for one that
// is missing, empty or unreadable. A segment cut off by a crash counts up to its last whole
// fragment. Throws RecorderError "Nothing was recorded." when the segments hold nothing (no
// file changes), or, when the joined file cannot be written or moved into place (the
// segments stay), "Not enough disk space in <folder>" when the folder has less room than the
// segments take, else "Couldn't save the recording.". Blocks: call from a worker.
QList<double> join(const QStringList& segments, const QString& output);

// Deletes every file of the recording whose final file is `output`: segments, join target,
// the final file and its companions, all named "<output without its extension>.<…>".
// Failures are ignored. Reads the folder: call from a worker.
void removeAll(const QString& output);

} // namespace SegmentFiles
