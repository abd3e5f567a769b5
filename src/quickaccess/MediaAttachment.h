#pragma once

#include <QString>

// The video or GIF behind a quick-access card. Paths are absolute files in the library folder.
struct MediaAttachment {
    QString fileURL;     // the file the card stands for: the video, or the GIF
    QString sourceURL;   // the video it was made from (the same file for a video or an import)
    double duration = 0; // seconds, shown on the badge
    bool isGIF = false;
};
