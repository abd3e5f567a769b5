/*
 * Turns pointer events into text lines, collects them in a buffer and appends them to a file
 * beside the recording, so that what was written outlasts a crash of the program. One mutex guards
 * buffer, file and flags, and after remove() or a failed write new entries are dropped. The
 * reading half is static and needs no live journal: recover() parses the file, orders the
 * segments, moves host times onto the joined video and writes the cursor file.
 */
#include "recording/core/CursorJournal.h"

#include "recording/core/CursorTracker.h"
#include "util/FileUtil.h"

#include <QFileInfo>
#include <cmath>

namespace {

// How often the samples reach the file: what a crash may cost of the track.
constexpr double kWriteInterval = 0.25;

// Fifteen significant digits, because the default six would turn a host time of 12345.678 into
// 12345.7 and misplace the event.
QByteArray number(double value) {
    return QByteArray::number(value, 'g', 15);
}

QByteArray entry(char kind, std::initializer_list<double> values) {
    QByteArray line(1, kind);
    for (double v : values)
        line += ' ' + number(v);
    line += '\n';
    return line;
}

QByteArray rectEntry(char kind, const QRectF& r) {
    return entry(kind, {r.x(), r.y(), r.width(), r.height()});
}

} // namespace

CursorJournal::CursorJournal(const QString& output, const QRectF& region,
                             const QRectF& primaryFrame, bool cursorHidden)
    : file_(fileFor(output)) {
    // Only buffered here, so these lines lead the file once the first entry is written. Recovery
    // depends on the region: without it, recover() gives up.
    pending_ = rectEntry('R', region) + rectEntry('P', primaryFrame) +
               entry('H', {cursorHidden ? 1.0 : 0.0});
}

CursorJournal::~CursorJournal() {
    std::lock_guard lock(mutex_);
    if (!removed_)
        writeOut();
}

QString CursorJournal::fileFor(const QString& output) {
    return FileUtil::besideFile(output, QStringLiteral("cursor.journal"));
}

void CursorJournal::sample(double t, double x, double y) {
    append(entry('s', {t, x, y}), t, false);
}

void CursorJournal::click(double t, double x, double y) {
    append(entry('c', {t, x, y}), t, true);
}

void CursorJournal::key(double t) {
    append(entry('k', {t}), t, false);
}

void CursorJournal::segmentStarted(int part, double hostTime) {
    append(entry('S', {double(part), hostTime}), hostTime, true);
}

void CursorJournal::segmentPaused(int part, double hostTime) {
    // Noted on the GUI thread: written with the next sample, on the tracker's thread.
    append(entry('E', {double(part), hostTime}), hostTime, false);
}

void CursorJournal::remove() {
    std::lock_guard lock(mutex_);
    // Set under the lock, so an entry arriving late from another thread is dropped and cannot
    // create the file again.
    removed_ = true;
    pending_.clear();
    if (file_.isOpen())
        file_.close();
    QFile::remove(file_.fileName());
}

void CursorJournal::append(const QByteArray& line, double hostTime, bool now) {
    std::lock_guard lock(mutex_);
    if (removed_ || failed_)
        return;
    pending_ += line;
    // A negative lastWrite_ lets the first entry through at once. After a write at 10.00, a sample
    // at 10.20 waits and one at 10.25 takes it along. No timer runs, so the last lines wait for
    // another entry or the destructor.
    if (now || lastWrite_ < 0 || hostTime - lastWrite_ >= kWriteInterval) {
        lastWrite_ = hostTime;
        writeOut();
    }
}

void CursorJournal::writeOut() {
    if (pending_.isEmpty() || failed_ || removed_)
        return;
    // Unbuffered passes each write straight to the system; lines held in Qt's own buffer would be
    // lost with the process. A file that cannot be opened is not tried again.
    if (!file_.isOpen() &&
        !file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        failed_ = true;
        return;
    }
    // Whole lines only reach the file; one cut by a full disk is ignored when read.
    if (file_.write(pending_) != pending_.size())
        failed_ = true;
    // Emptied after a failed write too: failed_ then keeps later lines from being joined to one
    // that was cut short.
    pending_.clear();
}

CursorJournal::Contents CursorJournal::parse(const QByteArray& bytes) {
    Contents contents;
    CursorTrack& track = contents.host;
    const QList<QByteArray> lines = bytes.split('\n');
    // The last piece has no line end: cut off by a crash, or empty.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.isEmpty() || fields[0].size() != 1)
            continue;
        QList<double> v;
        bool ok = true;
        for (qsizetype f = 1; f < fields.size() && ok; ++f) {
            v.append(fields[f].toDouble(&ok));
            ok = ok && std::isfinite(v.last());
        }
        if (!ok)
            continue;
        const char kind = fields[0][0];
        // Reads four values without a check; call it only after testing the size.
        const auto rect = [&v] { return QRectF(v[0], v[1], v[2], v[3]); };
        if (kind == 'R' && v.size() == 4) {
            track.region = rect();
        } else if (kind == 'P' && v.size() == 4) {
            contents.primaryFrame = rect();
        } else if (kind == 'H' && v.size() == 1) {
            track.cursorHidden = v[0] != 0;
        } else if (kind == 's' && v.size() == 3) {
            track.samples.append({v[0], v[1], v[2]});
        } else if (kind == 'c' && v.size() == 3) {
            track.clicks.append({v[0], v[1], v[2]});
        } else if (kind == 'k' && v.size() == 1) {
            if (!track.keys)
                track.keys = QList<double>();
            track.keys->append(v[0]);
        } else if ((kind == 'S' || kind == 'E') && v.size() == 2 && v[0] >= 1 && v[0] <= 1e6) {
            // The range test keeps the conversion to int valid. Start and pause lines of one part
            // fill the same record in either order, and a repeated line replaces the earlier time.
            ScreenRecorder::Segment& segment = contents.segments[int(v[0])];
            (kind == 'S' ? segment.start : segment.end) = v[1];
        }
    }
    return contents;
}

bool CursorJournal::recover(const QString& video, const QMap<int, double>& durations) {
    const QString journal = fileFor(video);
    const auto bytes = FileUtil::readRegularFile(journal, CursorTrack::kMaxFileBytes);
    if (!bytes)
        return false;
    const Contents contents = parse(*bytes);
    if (contents.segments.isEmpty() || contents.host.region.isEmpty()) {
        QFile::remove(journal); // no frame was ever noted: nothing to place
        return false;
    }
    // The map runs in ascending part number, which gives videoTime() the segments in recording
    // order.
    QList<ScreenRecorder::Segment> segments;
    for (auto it = contents.segments.begin(); it != contents.segments.end(); ++it) {
        ScreenRecorder::Segment segment = it.value();
        // The measured length wins. Otherwise a part from 100.0 to 103.5 lasts 3.5 s, and one
        // whose pause lies before its start lasts 0. A part with no pause noted, as when the crash
        // came during it, gets no duration.
        if (durations.contains(it.key()))
            segment.duration = durations.value(it.key());
        else if (segment.start && segment.end)
            segment.duration = std::max(0.0, *segment.end - *segment.start);
        segments.append(segment);
    }
    const CursorTrack track = CursorTracker::throughMapping(
        contents.host, [&segments](double host) { return videoTime(segments, host); });
    const QString cursorFile = CursorTrack::fileFor(video);
    const auto json = track.toJson(contents.primaryFrame);
    // A failed write (a full disk) keeps the journal for the next launch.
    if (json && !QFileInfo::exists(cursorFile) &&
        !FileUtil::writeAtomically(cursorFile, *json, nullptr, 0600, FileUtil::Existing::keep))
        return false;
    // Also reached when a cursor file already exists or the track gave no JSON: the journal goes
    // in both cases, but only the second returns false.
    QFile::remove(journal);
    return json.has_value();
}

std::optional<double> CursorJournal::videoTime(const QList<ScreenRecorder::Segment>& segments,
                                               double host) {
    const ScreenRecorder::Segment* previous = nullptr;
    for (const ScreenRecorder::Segment& segment : segments) {
        if (!segment.start)
            continue; // never delivered a frame: not in the video
        // With a pause at 103.5 and the next first frame at 110.0, host time 109.9 gives none,
        // while exactly 103.5 or 110.0 passes on to the recorder's mapping. Segments without a
        // frame are skipped above, so the gap reaches to the next one that has a start.
        if (previous && previous->end && host > *previous->end && host < *segment.start)
            return std::nullopt;
        previous = &segment;
    }
    return ScreenRecorder::videoTime(segments, host);
}
