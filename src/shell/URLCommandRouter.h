#pragma once

#include "core/AppAction.h"
#include "core/RequestToken.h"

#include <QString>
#include <functional>
#include <optional>

class Services;
class URLCommand;

// Where `vistrel://` URLs and opened files enter the application. A file (a file URL or a
// plain absolute path) opens in the annotation editor and leaves the command-line bridge
// alone. A command URL first begins its request with the bridge, then runs the first
// command of the table its host names (commands that need "filepath" match only with
// one; a "filepath" that is no regular file goes no further: it gets the message the
// command's work would have shown and answered, as an error),
// and otherwise performs the action whose URL command is the host. Scheme and host
// are compared exactly. A request always gets one answer: from the command's work, "ok"
// once a command without an answer of its own has started, or an error for an unknown
// command or one without its file. GUI thread; returns at once.
class URLCommandRouter {
public:
    using Perform = std::function<void(AppAction, RequestToken)>;

    URLCommandRouter(Services& services, Perform perform);

    void handle(const QString& text);

private:
    // Runs the table command the host names; false when none matched.
    bool runCommand(const URLCommand& command, RequestToken token);
    // Answers the request of a command whose work gives no answer of its own: "ok", with the
    // file when it has one.
    void answerStarted(const std::optional<QString>& file, RequestToken token);

    Services& services_;
    Perform perform_;
};
