#pragma once

// The recording sources of this machine as drivers, benches and tests build them, on the
// display of $DISPLAY. Header-only: the drivers link no test support.
#include "capture/flow/SystemCaptureSources.h"
#include "platform/sound/SoundPlayer.h"
#include "shell/DisplayServices.h"

#include <memory>

namespace MachineSources {

// The display's services of this process, made on first use (after $DISPLAY is set) and
// kept until it ends, as the application keeps its own.
inline DisplayServices& display() {
    static DisplayServices* const services = new DisplayServices;
    return *services;
}

// The sources over that display; the chimes (when `settings` allow them) go through a
// player made when the first one plays. `settings` outlive the sources.
inline SystemCaptureSources make(const Defaults& settings) {
    return SystemCaptureSources(
        display().capture(),
        []() -> SoundPlayer& {
            static const std::unique_ptr<SoundPlayer> player = SoundPlayer::create();
            return *player;
        },
        settings);
}

} // namespace MachineSources
