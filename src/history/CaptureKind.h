#pragma once

#include <QString>
#include <array>
#include <optional>

// How a library item was made. The raw value (the case name) is what index.json stores.
enum class CaptureKind {
    area,
    window,
    fullscreen,
    previousArea,
    selfTimer,
    scrolling,
    annotated,
    imported,
    recording,
    gif,
};

namespace CaptureKinds {
// All ten kinds in declaration order.
const std::array<CaptureKind, 10>& allCases();
// The display title, e.g. "Previous Area".
QString title(CaptureKind kind);
// Recordings and GIFs: their file is a video or an animation, not a PNG.
bool isMedia(CaptureKind kind);
} // namespace CaptureKinds

QString toString(CaptureKind kind);
// Exactly one of the ten raw values (case-sensitive), else none.
std::optional<CaptureKind> captureKindFromString(const QString& raw);
