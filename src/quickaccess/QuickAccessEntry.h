#pragma once

#include "core/ScreenImage.h"
#include "quickaccess/MediaAttachment.h"

#include <QString>
#include <QUuid>
#include <optional>

// What one quick-access card shows and acts on.
struct QuickAccessEntry {
    // The image shown: a screenshot, or the poster frame of a recording or GIF.
    ScreenImage image;
    // The library item edits and redactions are written back to.
    std::optional<QUuid> historyID;
    // Where the capture was last saved, if it was; cleared when the image changes.
    std::optional<QString> savedURL;
    // Present for a recording or GIF.
    std::optional<MediaAttachment> media;
};
