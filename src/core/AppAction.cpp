/*
 * Holds the fixed data of the actions in one table and answers lookups in both directions. From an
 * action, the enum value indexes the table; from text, the rows are scanned and compared. URL
 * commands are computed from the raw values, so renaming a raw value changes its command too.
 * Factory key codes live apart, for the first 14 actions.
 */
#include "core/AppAction.h"

namespace {
struct Row {
    AppAction action;
    const char* raw;
    const char* title;
    const char* symbol;
};

// Table order is the order of every loop over all actions.
const Row kRows[] = {
    {AppAction::allInOne, "allInOne", "All-In-One", "square.grid.2x2"},
    {AppAction::captureArea, "captureArea", "Capture Area", "rectangle.dashed"},
    {AppAction::capturePreviousArea, "capturePreviousArea", "Capture Previous Area",
     "arrow.counterclockwise.square"},
    {AppAction::captureFullscreen, "captureFullscreen", "Capture Fullscreen",
     "macwindow.on.rectangle"},
    {AppAction::captureWindow, "captureWindow", "Capture Window", "macwindow"},
    {AppAction::scrollingCapture, "scrollingCapture", "Scrolling Capture",
     "arrow.up.and.down.text.horizontal"},
    {AppAction::selfTimer, "selfTimer", "Self-Timer", "timer"},
    {AppAction::captureText, "captureText", "Capture Text (OCR)", "text.viewfinder"},
    {AppAction::captureTranslate, "captureTranslate", "Capture & Translate Text",
     "character.bubble"},
    {AppAction::recordScreen, "recordScreen", "Record Screen", "record.circle"},
    {AppAction::recordGIF, "recordGIF", "Record GIF", "photo.stack"},
    {AppAction::pauseRecording, "pauseRecording", "Pause / Resume Recording", "pause.circle"},
    {AppAction::pickColor, "pickColor", "Pick Color", "eyedropper"},
    {AppAction::measure, "measure", "Measure (Pixel Ruler)", "ruler"},
    {AppAction::intervalCapture, "intervalCapture", "Interval Capture\u2026", "timer"},
    {AppAction::toggleDesktopIcons, "toggleDesktopIcons", "Toggle Desktop Icons", "eye.slash"},
    {AppAction::restoreOverlay, "restoreOverlay", "Restore Recently Closed",
     "arrow.uturn.backward.square"},
    {AppAction::openAnnotate, "openAnnotate", "Open Image in Annotate\u2026", "pencil.and.outline"},
    {AppAction::openHistory, "openHistory", "Capture History", "clock.arrow.circlepath"},
};

// The enum value is the index, so rows must stand in the order of the enumerators; moving one
// alone would give actions each other's names.
const Row& row(AppAction a) {
    return kRows[static_cast<int>(a)];
}

// Factory hot keys: bit i of the mask says whether action i (below 14) has one.
constexpr unsigned kDefaultMask = 15039;
// The 0 at indexes 6, 8 and 10 only fills the slot: the mask bits there are clear.
constexpr int kDefaultKeyCodes[14] = {18, 21, 22, 20, 23, 28, 0, 19, 0, 26, 0, 35, 8, 46};
} // namespace

namespace AppActions {

const std::array<AppAction, 19>& allCases() {
    static const std::array<AppAction, 19> all = [] {
        std::array<AppAction, 19> a{};
        // 19 must stay the number of rows, also in the array type.
        for (int i = 0; i < 19; ++i)
            a[i] = kRows[i].action;
        return a;
    }();
    return all;
}

QString rawValue(AppAction a) {
    return QString::fromLatin1(row(a).raw);
}
QString title(AppAction a) {
    // UTF-8, because two titles end in an ellipsis that Latin-1 lacks.
    return QString::fromUtf8(row(a).title);
}
QString symbol(AppAction a) {
    return QString::fromLatin1(row(a).symbol);
}

std::optional<AppAction> fromRawValue(const QString& raw) {
    for (const Row& r : kRows)
        if (raw == QLatin1String(r.raw))
            return r.action;
    return std::nullopt;
}

QString urlCommand(AppAction a) {
    QString out;
    for (QChar c : rawValue(a)) {
        if (c.isUpper()) {
            out += '-';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<AppAction> fromUrlCommand(const QString& command) {
    // Compares generated commands, so "capture-area" finds captureArea while "captureArea" finds
    // none.
    for (AppAction a : allCases())
        if (urlCommand(a) == command)
            return a;
    return std::nullopt;
}

std::optional<int> defaultKeyCode(AppAction a) {
    const int i = static_cast<int>(a);
    // The range test comes first to keep the shift and the index below 14. For captureText, index
    // 7, bit 128 is set and the code is 19; for selfTimer, index 6, bit 64 is clear, so the result
    // is none, not 0.
    if (i >= 14 || !(kDefaultMask & (1u << i)))
        return std::nullopt;
    return kDefaultKeyCodes[i];
}

} // namespace AppActions
