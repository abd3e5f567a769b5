#pragma once

#include "core/AppAction.h"
#include "core/RequestToken.h"

#include <QString>
#include <functional>

class Services;
class URLCommand;

// Where `vistrel://` URLs and opened files enter the application. A file (a file URL or a
// plain absolute path) opens in the annotation editor and leaves the command-line bridge
// alone. A command URL first begins its request with the bridge, then runs the first
// command of the table its host names (commands that need "filepath" match only with
// one), and otherwise performs the action whose URL command is the host. Scheme and host
// are compared exactly; anything else is ignored. GUI thread; returns at once.
class URLCommandRouter {
public:
    using Perform = std::function<void(AppAction, RequestToken)>;

    URLCommandRouter(Services& services, Perform perform);

    void handle(const QString& text);

private:
    // Runs the table command the host names; false when none matched.
    bool runCommand(const URLCommand& command, RequestToken token);

    Services& services_;
    Perform perform_;
};
