/*
 * Turns the recording state and the interval-capture progress into one look for the tray icon, and
 * words its title and tooltip. derive() starts from the idle defaults and overwrites what differs,
 * and its recording, paused and finishing cases return before the progress is read. elapsedTitle()
 * stands apart so that a running timer can renew the title without deriving the whole look again.
 */
#include "shell/StatusItemLook.h"

#include "export/MediaExport.h"
#include "util/SystemColors.h"

#include <cmath>

QString StatusItemLook::trayToolTip() const {
    // Titles start with a space, which would indent the tooltip's second line: "Stop interval
    // capture" and " 3/10" give "Stop interval capture", a line break, then "3/10".
    const QString line = title.trimmed();
    if (toolTip.isEmpty())
        return line;
    return line.isEmpty() ? toolTip : toolTip + '\n' + line;
}

QString StatusItemLook::elapsedTitle(RecordingController::State state, double elapsedSeconds) {
    // Rounds down so that a second counts only once it is complete (65.9 shows as 65), and lifts a
    // negative time to 0.
    const QString time = MediaExport::durationString(std::floor(std::max(0.0, elapsedSeconds)));
    return state == RecordingController::State::paused ? " Paused " + time : " " + time;
}

StatusItemLook StatusItemLook::derive(RecordingController::State state,
                                      std::optional<double> elapsedSeconds,
                                      const std::optional<QString>& intervalProgress) {
    using State = RecordingController::State;
    StatusItemLook look;
    switch (state) {
    case State::recording:
    case State::paused: {
        const bool paused = state == State::paused;
        look.kind = paused ? Kind::paused : Kind::recording;
        look.symbol = paused ? "pause.circle.fill" : "stop.circle.fill";
        look.accessibleDescription = "Stop recording";
        look.isTemplate = false;
        look.tint = SystemColors::color(paused ? SystemColor::orange : SystemColor::red);
        look.toolTip = paused ? "Paused. Click to stop, right-click to resume"
                              : "Stop recording (right-click to pause)";
        if (elapsedSeconds)
            look.title = elapsedTitle(state, *elapsedSeconds);
        look.click = Click::stopRecording;
        look.rightClickActs = true;
        return look;
    }
    case State::finishing:
        look.kind = Kind::finishing;
        look.symbol = "hourglass";
        look.accessibleDescription = "Saving recording";
        look.toolTip = "Saving recording…";
        look.title = " Saving";
        look.click = Click::none;
        return look;
    case State::idle:
    // Preparing shares the idle path, so it keeps the brand mark and menu, or shows a running
    // interval capture.
    case State::preparing:
        break;
    }
    if (intervalProgress) {
        look.kind = Kind::interval;
        look.symbol = "timer";
        look.accessibleDescription = "Stop interval capture";
        look.isTemplate = false;
        look.tint = SystemColors::color(SystemColor::orange);
        look.toolTip = "Stop interval capture";
        look.title = " " + *intervalProgress;
        // The text before the first slash, "3" of "3/10"; progress without a slash becomes the
        // badge whole.
        look.badge = intervalProgress->section(u'/', 0, 0);
        look.click = Click::stopInterval;
    }
    return look;
}
