#pragma once

#include <QFuture>
#include <QSize>
#include <QString>
#include <optional>

// The basic facts of a video file.
struct VideoInfo {
    double duration = 0; // seconds
    QSize naturalSize;   // first video track as stored; the rotation is not applied
    bool hasAudio = false;
    int rotation = 0; // clockwise degrees (0, 90, 180, 270) that show it upright

    // The size on screen: the natural size turned by the rotation.
    QSize displaySize() const;

    // None when the file cannot be read or has no video track. Reads the disk: call it
    // from a worker thread, or use loadAsync().
    static std::optional<VideoInfo> load(const QString& path);
    static QFuture<std::optional<VideoInfo>> loadAsync(const QString& path);
    // load(), and only when the first video frame also decodes: what a file must give before
    // it is copied anywhere or a window opens for it. A FIFO, a device or a file swapped for
    // one is refused at once (the media layer reads regular files only). Worker thread.
    static std::optional<VideoInfo> loadPlayable(const QString& path);
};
