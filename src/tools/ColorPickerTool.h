#pragma once

#include "core/RequestToken.h"
#include "tools/ScreenColorSampler.h"

#include <QColor>
#include <QString>
#include <functional>

class Defaults;
class Replies;

// Picks the colour of a pixel on any screen and copies it as text in the form the user
// chose ("colorPickerFormat"), puts it first among the editor's recent colours, answers the
// command-line request that asked for it and confirms in the HUD. Esc answers "cancelled",
// an unreadable screen an error; neither copies anything.
namespace ColorPickerTool {

// What a pick uses; the shell hands in the system's, tests their own.
struct Environment {
    std::function<void(QObject* context, ScreenColorSampler::Done done)> sample;
    std::function<void(const QString& text)> copyText;
    std::function<void(const QColor& color)> addRecentColor;
    Replies* replies = nullptr;
    // The user defaults that hold the chosen colour format.
    const Defaults* settings = nullptr;
};

// Returns at once; `token` is the request of the vistrel:// URL that asked (none for hot
// keys and menus).
void pick(const Environment& environment, RequestToken token = {});

} // namespace ColorPickerTool
