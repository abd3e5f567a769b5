/*
 * Supplies a computed pointer path for the Studio checks and, when the command line asks for it,
 * runs those checks while the calling thread keeps spinning, turning their result into exit code 0
 * or 1.
 */
#include "selftest/StudioSelfTest.h"

#include "selftest/CommandLineMode.h"
#include "selftest/StudioCheckRun.h"

#include <cmath>

namespace StudioSelfTest {

CursorTrack syntheticTrack() {
    CursorTrack track;
    track.region = QRectF(0, 0, 960, 540);
    for (int i = 0; i <= 240; ++i) {
        const double t = i / 60.0;
        double x, y;
        if (t < 1.6) {
            x = 0.2 + 0.32 * t;
            y = 0.3 + 0.08 * t;
        } else if (t < 2.6) {
            x = 0.72;
            y = 0.43;
        } else {
            x = 0.72 - 0.5 * (t - 2.6);
            y = 0.43 + 0.3 * (t - 2.6);
        }
        track.samples.append({t, x + 0.004 * std::sin(40 * t), y + 0.004 * std::cos(37 * t)});
    }
    // Each click lies on the path above, jitter aside and to two decimals: at 3.2 s, x = 0.72 -
    // 0.5 × 0.6 = 0.42.
    track.clicks = {{1.1, 0.55, 0.39}, {1.5, 0.68, 0.42}, {3.2, 0.42, 0.61}};
    track.cursorHidden = true;
    return track;
}

std::optional<int> runIfRequested(const QStringList& args) {
    const auto folder = CommandLineMode::folderMode(args, QStringLiteral("--studio-test"));
    if (!folder)
        return std::nullopt;
    return CommandLineMode::runWhileSpinning([&] { return StudioCheckRun(*folder).run(); }) ? 0 : 1;
}

} // namespace StudioSelfTest
