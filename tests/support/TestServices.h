#pragma once

#include "history/HistoryStore.h"
#include "shell/Services.h"
#include "support/TestDefaults.h"

#include <QTemporaryDir>
#include <memory>

// The application's services as a test builds them: over user defaults (in memory,
// registered) and a library folder of the test's own, so that nothing a test does reaches
// another test or the user's files.
struct TestServices {
    std::unique_ptr<Defaults> defaults = registeredDefaults();
    QTemporaryDir libraryFolder;
    HistoryStore history{libraryFolder.path() + "/History", *defaults};
    Services services{*defaults, history};
};
