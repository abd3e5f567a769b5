#pragma once

#include "platform/input/PointerTracker.h"
#include "recording/core/CursorTrack.h"

class CursorJournal;

#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Collects the pointer path, the left and right clicks and the key-press times of a
// recording, 60 samples a second from the moment it is made, on the pointer tracker's own
// thread so a busy GUI thread costs no samples. Key presses are not noted while one of this
// application's windows has the focus, and only their times are kept.
//
// Calling order: construct when the recording starts, then exactly one finish() when it
// stops (or the start fails); save the returned track.
class CursorTracker : public QObject {
public:
    // `region`: the recorded area in Qt's global coordinates. Starts at once. Every sample,
    // click and key also goes to `journal` when there is one.
    CursorTracker(const QRectF& region, bool cursorHidden,
                  std::unique_ptr<PointerTracker> pointer = PointerTracker::create(),
                  std::shared_ptr<CursorJournal> journal = nullptr);
    ~CursorTracker() override;

    // The host time at which the tracker was made.
    double startTime() const { return start_; }

    // Stops the tracker and gives its track in video times measured from `videoStart` (none:
    // the tracker's start), for a recording whose recorder reports no segments.
    CursorTrack finish(std::optional<double> videoStart);
    // Stops the tracker and maps each host time through `videoTime` (the recorder's host to
    // video mapping); what it cannot place, a pause, is dropped.
    CursorTrack finish(const std::function<std::optional<double>(double)>& videoTime);

    // The two conversions of a track in host times, for any track. From an origin: samples
    // from −0.5 s on, clicks and keys from 0 on. Through a mapping: samples the mapping
    // places, clicks and keys it places at 0 or later. "keys" stays absent when it was.
    static CursorTrack fromOrigin(const CursorTrack& host, double origin);
    static CursorTrack throughMapping(const CursorTrack& host,
                                      const std::function<std::optional<double>(double)>& map);

    // Root-window pixels of a screen and its frame in Qt's global coordinates.
    struct ScreenMap {
        QRect pixels;
        QRectF points;
    };
    // A root-window pixel position in Qt's global coordinates: scaled within the screen
    // that holds it (the first screen when none does); unchanged without screens.
    static QPointF toGlobal(QPoint pixels, const QList<ScreenMap>& screens);

private:
    void stop();
    void note(QList<CursorTrack::Sample>& list, double time, QPoint at, bool click);

    std::unique_ptr<PointerTracker> pointer_;
    std::shared_ptr<CursorJournal> journal_;
    const double start_;
    QList<ScreenMap> screens_;
    std::atomic<bool> ownFocus_{false};
    std::mutex mutex_;  // guards track_ against the pointer tracker's thread
    CursorTrack track_; // host times
};
