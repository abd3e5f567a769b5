#pragma once

#include "capture/core/WindowInfo.h"

#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>
#include <optional>

// Area picking or window picking in the selection overlay.
enum class SelectionMode { area, window };

// What the all-in-one flow does with the chosen area.
enum class AllInOneAction { screenshot, scrolling, record, gif, text };

QString toString(AllInOneAction action);
// Exactly the raw values; anything else is none.
std::optional<AllInOneAction> allInOneActionFromString(const QString& text);

// What one run of the selection overlay hands back to its caller. Every `rect` is in
// points, in global coordinates (top-left origin), integral, and lies on `screen`. An area
// is never smaller than 4 × 4 points except the whole-screen results, which are the
// screen's geometry.
struct SelectionResult {
    enum class Kind { area, window, allInOne, cancelled };

    Kind kind = Kind::cancelled;
    QRect rect;                                         // area, allInOne
    QPointer<QScreen> screen;                           // area, allInOne
    std::optional<WindowInfo> window;                   // window
    AllInOneAction action = AllInOneAction::screenshot; // allInOne

    static SelectionResult area(const QRect& rect, QScreen* screen);
    static SelectionResult picked(const WindowInfo& window);
    static SelectionResult allInOneAction(AllInOneAction action, const QRect& rect,
                                          QScreen* screen);
    static SelectionResult cancelled() { return {}; }

    bool isCancelled() const { return kind == Kind::cancelled; }
};
