/*
 * Maps capture kinds to their stored and displayed texts through a single table. Lookups by kind
 * index the table directly, while lookups by text scan it.
 */
#include "history/CaptureKind.h"

namespace {
struct KindInfo {
    CaptureKind kind;
    const char* raw;
    const char* title;
};

// Rows must follow the enum's declaration order, because info() uses the enum value as the index.
// A swapped row would silently give another kind's texts, and a missing one would make the last
// index run past the end.
constexpr KindInfo kTable[] = {
    {CaptureKind::area, "area", "Area"},
    {CaptureKind::window, "window", "Window"},
    {CaptureKind::fullscreen, "fullscreen", "Fullscreen"},
    {CaptureKind::previousArea, "previousArea", "Previous Area"},
    {CaptureKind::selfTimer, "selfTimer", "Self-Timer"},
    {CaptureKind::scrolling, "scrolling", "Scrolling"},
    {CaptureKind::annotated, "annotated", "Annotated"},
    {CaptureKind::imported, "imported", "Imported"},
    {CaptureKind::recording, "recording", "Recording"},
    {CaptureKind::gif, "gif", "GIF"},
};

const KindInfo& info(CaptureKind kind) {
    return kTable[static_cast<int>(kind)];
}
} // namespace

namespace CaptureKinds {

const std::array<CaptureKind, 10>& allCases() {
    // Built on the first call and then shared, so the returned reference stays valid.
    static const std::array<CaptureKind, 10> cases = [] {
        std::array<CaptureKind, 10> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = kTable[i].kind;
        return all;
    }();
    return cases;
}

QString title(CaptureKind kind) {
    return QString::fromLatin1(info(kind).title);
}

bool isMedia(CaptureKind kind) {
    return kind == CaptureKind::recording || kind == CaptureKind::gif;
}

} // namespace CaptureKinds

QString toString(CaptureKind kind) {
    return QString::fromLatin1(info(kind).raw);
}

std::optional<CaptureKind> captureKindFromString(const QString& raw) {
    for (const KindInfo& k : kTable) {
        if (raw == QLatin1String(k.raw))
            return k.kind;
    }
    return std::nullopt;
}
