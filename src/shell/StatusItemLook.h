#pragma once

#include "recording/session/RecordingController.h"

#include <QColor>
#include <QString>
#include <optional>

// What the status item shows, derived from the recording state and the interval-capture
// progress together. A recording (or its saving) always wins over an interval capture, so
// the end of an interval capture never hides a running recording.
struct StatusItemLook {
    enum class Kind { idle, recording, paused, finishing, interval };
    enum class Click { openMenu, stopRecording, stopInterval, none };

    Kind kind = Kind::idle;
    QString symbol;                // empty: the brand mark
    QString accessibleDescription; // empty for the brand mark
    bool isTemplate = true;        // drawn in the panel's own colour, not tinted
    std::optional<QColor> tint;
    QString toolTip; // the first line of the tray's tooltip
    QString title;   // the status title (" 0:12", " Paused 0:12", " Saving", " 3/10")
    // The frame count drawn into the icon while an interval capture runs ("3" of " 3/10"):
    // a tray shows no title, and a tooltip is seen only on hovering.
    QString badge;
    Click click = Click::openMenu;
    bool rightClickActs = false; // a right click goes to the click action as well

    // The elapsed-time title is refreshed every 0.5 s in these looks only.
    bool refreshesElapsed() const { return kind == Kind::recording || kind == Kind::paused; }
    // A tray shows no title text: the tooltip carries the title on its second line.
    QString trayToolTip() const;

    // `elapsedSeconds` is none before a recording has started.
    static StatusItemLook derive(RecordingController::State state,
                                 std::optional<double> elapsedSeconds,
                                 const std::optional<QString>& intervalProgress);
    // " 1:05" or " Paused 1:05" for the recording and paused looks.
    static QString elapsedTitle(RecordingController::State state, double elapsedSeconds);
};
