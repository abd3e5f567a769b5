#pragma once

#include <QRectF>
#include <functional>

class QObject;

// The self-timer countdown: a big number centred on the area about to be captured, counting
// N, N−1 … 1, one per second. Esc anywhere stops it at the end of the current second.
namespace Countdown {
// Starts a countdown of `seconds` centred on `around` (global, top-left origin, points) and
// returns at once. `done` runs on the GUI thread with true when the countdown ran out (the
// panel is already off screen) or false when the user pressed Esc. `context` going away
// drops the result.
void run(int seconds, const QRectF& around, QObject* context, std::function<void(bool)> done);
} // namespace Countdown
