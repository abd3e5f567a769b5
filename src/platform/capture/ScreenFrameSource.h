#pragma once

#include "core/DisplayID.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

// What a screen recording captures: one area of one display, `fps` times a second.
struct ScreenFrameSettings {
    DisplayID displayID; // ScreenSource::displays() id of the display
    QRect area;          // device pixels of the virtual screen, even width and height
    int fps = 30;
    bool showCursor = true;
    // Our own windows that stay in the picture; all our other windows are left out.
    QList<quint64> includedWindows;
};

// One tick of the source. A complete tick carries a new picture; an idle tick says that
// nothing in the area changed since the last one (no grab was made).
struct ScreenFrame {
    QImage image;        // null on an idle tick
    double hostTime = 0; // HostClock seconds of the grab (of the tick when idle)
    bool complete = false;
};

// Why a source stopped by itself.
enum class FrameSourceFailure { displayGone, connectionLost };

// A live picture of the screen for recordings. Ticks run on the source's own thread and go
// to the frame handler there, in order; nothing is queued, so a slow handler makes the
// source skip ticks rather than fall behind.
class ScreenFrameSource {
public:
    using FrameHandler = std::function<void(const ScreenFrame&)>;
    using FailureHandler = std::function<void(FrameSourceFailure, const QString& message)>;

    virtual ~ScreenFrameSource() = default;

    // The X11 source on its own connection to $DISPLAY. Throws UserError with one line for
    // the user when no X display can be used.
    static std::unique_ptr<ScreenFrameSource> create(const ScreenFrameSettings& settings);

    // Starts ticking: the first tick is complete, later ones complete only when something
    // in the area changed (or the drawn pointer moved). `onFailure` is called once, on the
    // source's thread, when the display or the connection goes away; no tick follows it.
    virtual void start(FrameHandler onFrame, FailureHandler onFailure) = 0;
    // Ends the thread and waits for it: no handler runs after this returns. Idempotent.
    virtual void stop() = 0;

    // Our windows allowed in the picture from the next tick on. Any thread.
    virtual void setIncludedWindows(const QList<quint64>& windows) = 0;
    // Whether the latest complete frame was composed from window contents (some window of
    // ours overlapped the area) rather than read from the screen as it is.
    virtual bool lastFrameComposed() const = 0;
};
