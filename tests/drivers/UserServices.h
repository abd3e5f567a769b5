#pragma once

// The application's services as the application builds them at launch, over the user's own
// settings file and library: the end-to-end tests write the user's settings before they
// start a driver, and look at the library it leaves. Header-only (the drivers link no test
// support).
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "history/HistoryStore.h"
#include "shell/Services.h"

struct UserServices {
    Defaults defaults{AppPaths::settingsFile()};
    // The library reads its retention from defaults registered as at launch.
    HistoryStore history{HistoryStore::defaultDirectory(), registered(defaults)};
    Services services{defaults, history};

private:
    static Defaults& registered(Defaults& defaults) {
        Prefs::registerDefaults(defaults);
        return defaults;
    }
};
