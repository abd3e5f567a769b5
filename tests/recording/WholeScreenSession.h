#pragma once

// The environment of a recording session on a real display, for the session driver and the
// session bench: the whole primary screen is chosen at once, the screen and sound come from
// the system, the library, the user defaults and the keyboard layout are the given ones.
// Header-only (the driver links no test support).
#include "../support/MachineSources.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/ScreenGeometry.h"
#include "history/HistoryStore.h"
#include "recording/session/RecordingController.h"

#include <QGuiApplication>
#include <QScreen>

namespace WholeScreenSession {

inline RecordingController::Environment environment(HistoryStore& store, Defaults& settings,
                                                    KeyboardLayout* layout) {
    RecordingController::Environment env = RecordingController::Environment::defaults();
    env.settings = &settings;
    env.keyboardLayout = [layout] { return layout; };
    env.screenAccess = [] { return true; };
    env.select = [](const QString&, bool) {
        RecordingController::Selection selection;
        selection.kind = RecordingController::Selection::Kind::area;
        selection.screen = QGuiApplication::primaryScreen();
        selection.rect = QRectF(selection.screen->geometry());
        return QtFuture::makeReadyFuture(selection);
    };
    env.displayID = [](QScreen* screen) { return ScreenGeometry::displayID(screen); };
    env.sources = [sources = std::make_shared<SystemCaptureSources>(
                       MachineSources::make(settings))]() -> CaptureSources& { return *sources; };
    env.store = [&store]() -> HistoryStore& { return store; };
    return env;
}

} // namespace WholeScreenSession
