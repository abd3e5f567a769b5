#pragma once

#include "util/ScreenImage.h"

#include <QString>
#include <QUuid>
#include <optional>

// What one quick-access card shows and acts on.
struct QuickAccessEntry {
    ScreenImage image;
    std::optional<QUuid> historyID;   // the library item, when the image is one
    std::optional<QString> savedPath; // the file the capture was saved to, if any
    std::optional<QString> mediaPath; // a recording's or GIF's file; none for screenshots
};
