#pragma once

#include "core/ScreenImage.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CaptureService;
class InputGrab;
class QScreen;

// "Pick from Screen": freezes every screen into a still (all stills are taken before any
// window of ours maps), shows each still full screen with a magnifier that follows the
// pointer, holds keyboard and pointer, and reports the colour of the pixel the user clicks.
// Esc or a right click cancels. The editor's toolbar and the colour picker tool share it.
// GUI thread only.
namespace ScreenColorSampler {

struct Outcome {
    std::optional<QColor> color;    // the clicked pixel
    std::optional<QString> failure; // why no screen could be read or held (shown in the HUD)
    bool cancelled() const { return !color && !failure; }
};
using Done = std::function<void(const Outcome& outcome)>;

// Where stills and the input grab come from; tests hand in their own.
struct Sources {
    std::function<QFuture<ScreenImage>(QScreen*)> still;
    std::function<std::unique_ptr<InputGrab>()> grab;
    // Stills from `capture`, which outlives the sampling; the input grab of the display.
    static Sources system(const CaptureService& capture);
};

// Starts sampling; `done` runs once on the GUI thread. Nothing runs when `context` has gone
// by then.
void pick(QObject* context, Done done, Sources sources);

// The HUD title of a failed freeze.
QString failureTitle();

} // namespace ScreenColorSampler
