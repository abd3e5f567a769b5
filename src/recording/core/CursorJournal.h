#pragma once

#include "recording/core/CursorTrack.h"
#include "recording/core/ScreenRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <mutex>
#include <optional>

// The cursor track of a recording as it is taken: "<base>.cursor.journal" beside the
// recording's segments, appended to every quarter of a second, so that a recording rebuilt
// after a crash keeps its pointer path, clicks and keys. It holds host times, with the host
// time of each segment's first frame and of each pause, so that the recovery can place them
// on the joined video as the stop would have.
//
// One line per entry: "R x y w h" (the region in Qt's global coordinates), "P x y w h" (the
// primary output's frame), "H 0|1" (cursor hidden), "s t x y" (sample), "c t x y" (click),
// "k t" (key), "S n t" (segment n's first frame), "E n t" (segment n paused). A line cut by
// a crash is ignored.
//
// Thread-safe: samples come on the pointer tracker's thread, segment edges on the capture
// thread and the GUI thread. The file is opened on the first write, never on the GUI thread
// by construction.
class CursorJournal {
public:
    CursorJournal(const QString& output, const QRectF& region, const QRectF& primaryFrame,
                  bool cursorHidden);
    ~CursorJournal();
    CursorJournal(const CursorJournal&) = delete;
    CursorJournal& operator=(const CursorJournal&) = delete;

    // Positions are fractions of the region, as in CursorTrack.
    void sample(double t, double x, double y);
    void click(double t, double x, double y);
    void key(double t);
    // A segment's first frame is written at once: the recovery needs it to place everything
    // else. A pause goes with the next sample (the GUI thread notes it).
    void segmentStarted(int part, double hostTime);
    void segmentPaused(int part, double hostTime);

    // Closes and deletes the journal (the whole track was saved). Nothing is written after.
    void remove();

    // "<output without its extension>.cursor.journal".
    static QString fileFor(const QString& output);

    // What a journal holds: the track in host times and one record per segment by part
    // number (start and end host times; no duration).
    struct Contents {
        CursorTrack host;
        QRectF primaryFrame;
        QMap<int, ScreenRecorder::Segment> segments;
    };
    static Contents parse(const QByteArray& bytes);

    // Writes "<base>.cursor.json" of the recovered recording `video` from its journal and
    // deletes the journal. `durations`: seconds of each segment in the joined video by part
    // number; a part without one lasts from its first frame to its pause in the journal.
    // An existing cursor file is kept. False when there is no readable journal.
    static bool recover(const QString& video, const QMap<int, double>& durations);

    // The video time of host time `host` over the segments, or none: before the recording,
    // inside a pause, or in the wait for a segment's first frame after a pause (which the
    // recorder's early slack would otherwise place in the video).
    static std::optional<double> videoTime(const QList<ScreenRecorder::Segment>& segments,
                                           double host);

private:
    void append(const QByteArray& line, double hostTime, bool now);
    void writeOut(); // with mutex_ held

    std::mutex mutex_;
    QFile file_;
    QByteArray pending_;
    double lastWrite_ = -1;
    bool failed_ = false; // the file could not be written: the stop's track is all there is
    bool removed_ = false;
};
