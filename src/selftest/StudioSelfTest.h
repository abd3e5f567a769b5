#pragma once

#include "recording/core/CursorTrack.h"

#include <QStringList>
#include <optional>

// The Studio self-check mode ("--studio-test").
namespace StudioSelfTest {
std::optional<int> runIfRequested(const QStringList& args);

// The check's pointer over its 960 × 540 source: 4 s at 60 Hz, moving right and a little
// down, resting from 1.6 to 2.6 s, then back left and down, with a small jitter; three
// clicks; the system pointer hidden, so the Studio draws its own.
CursorTrack syntheticTrack();
} // namespace StudioSelfTest
