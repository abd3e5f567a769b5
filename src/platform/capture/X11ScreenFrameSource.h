#pragma once

#include "platform/capture/ScreenFrameSource.h"
#include "platform/capture/X11WindowComposer.h"

#include <QMutex>
#include <QPoint>
#include <atomic>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

class X11Connection;
class X11ImageGrabber;

// ScreenFrameSource over xcb, on a connection of its own. A thread ticks on absolute
// CLOCK_MONOTONIC deadlines; XDamage on the root says whether anything in the area changed
// since the last tick, so a still screen costs one small request a tick and no grab. A
// complete tick reads the area through MIT-SHM (the screen as it is while no window of ours
// overlaps the area before and after the read, else composed without our windows) and
// draws the XFixes cursor. The windows are redirected from the start, so that one of ours
// that moves or goes away leaves no trace on the screen or in other windows' contents.
class X11ScreenFrameSource final : public ScreenFrameSource {
public:
    // `connection` is this source's own; throws UserError when an extension it needs is
    // missing.
    X11ScreenFrameSource(std::unique_ptr<X11Connection> connection, ScreenFrameSettings settings);
    ~X11ScreenFrameSource() override;

    void start(FrameHandler onFrame, FailureHandler onFailure) override;
    void stop() override;
    void setIncludedWindows(const QList<quint64>& windows) override;
    bool lastFrameComposed() const override { return composed_; }

private:
    void run();
    // Whether anything was drawn in the area since the last call.
    bool damaged();
    // Reads the events of this connection: a changed cursor image, a changed screen layout.
    void readEvents(bool* cursorChanged, bool* layoutChanged);
    bool displayPresent();
    QImage grab();
    // Whether a window of ours that is left out lies over the area (or may still show in
    // another window's contents there); `shown` gets the windows a composed picture draws.
    bool leftOutOverArea(const std::vector<X11WindowComposer::TopLevel>& windows,
                         const QList<quint64>& included,
                         std::vector<X11WindowComposer::TopLevel>* shown) const;
    // Waits, boundedly, until no other window's contents over the area may show ours.
    void settle(bool* cursorChanged, bool* layoutChanged);
    void drawCursor(QImage& image);
    bool nearArea(const QPoint& pointer) const;
    void fail(FrameSourceFailure failure, const QString& message);

    // Shared with the grabber's segments, which frames still queued elsewhere may hold.
    std::shared_ptr<X11Connection> connection_;
    ScreenFrameSettings settings_;
    std::unique_ptr<X11ImageGrabber> grabber_;
    std::unique_ptr<X11WindowComposer> composer_;
    uint32_t damage_ = 0;
    uint32_t region_ = 0;
    uint8_t xfixesEvents_ = 0;
    uint8_t randrEvents_ = 0;
    bool randr_ = false;

    mutable QMutex includedMutex_;
    QList<quint64> included_;

    FrameHandler onFrame_;
    FailureHandler onFailure_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> composed_{false};
    QPoint pointer_{-1000000, -1000000};
};
