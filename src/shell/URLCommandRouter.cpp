#include "shell/URLCommandRouter.h"

#include "annotate/AnnotateWindowController.h"
#include "core/TestLog.h"
#include "desktop/DesktopIconsHider.h"
#include "onboarding/OnboardingWindowController.h"
#include "pin/PinController.h"
#include "recording/RecordingController.h"
#include "recording/VideoEditorWindowController.h"
#include "settings/SettingsWindowController.h"
#include "shell/Diagnostics.h"
#include "shell/Services.h"
#include "shell/URLCommand.h"
#include "shell/URLCommandImages.h"
#include "shell/URLCommandLibrary.h"
#include "studio/StudioWindowController.h"

namespace {

// One matched command: its URL, the "filepath" value (empty when the command needs none)
// and the request the URL began.
struct Request {
    Services& services;
    const URLCommand& command;
    QString file;
    RequestToken token;
};

struct Command {
    QString host;
    bool needsFile;
    void (*run)(const Request&);
};

// Tried top to bottom; the first match runs. Commands that wait (reading, recognition, the
// model, importing) answer later from their workers.
const QList<Command>& commands() {
    static const QList<Command> table{
        {"open-annotate", true,
         [](const Request& r) { AnnotateWindowController::open(r.services.navigator(), r.file); }},
        {"add-quick-access-overlay", true,
         [](const Request& r) { URLCommandLibrary::addToQuickAccess(r.services.cards(), r.file); }},
        {"pin", true,
         [](const Request& r) { URLCommandLibrary::pin(r.services.navigator(), r.file); }},
        {"open-settings", false,
         [](const Request& r) {
             const auto page = r.command.item("page");
             SettingsWindowController::show(page ? settingsPageFromString(*page) : std::nullopt);
         }},
        {"onboarding", false, [](const Request&) { OnboardingWindowController::show(); }},
        // The report file is the result; a request sent with it stays pending.
        {"diagnostics", false, [](const Request&) { Diagnostics::write(); }},
        {"ocr-file", true,
         [](const Request& r) {
             URLCommandImages::recognizeFile(r.services.bridge(), r.file, r.token);
         }},
        {"redact", true,
         [](const Request& r) {
             URLCommandImages::redactFile(r.services.bridge(), r.file, r.command.item("output"),
                                          r.token);
         }},
        {"describe-file", true,
         [](const Request& r) {
             URLCommandImages::describeFile(r.services.bridge(), r.file, r.token);
         }},
        {"search", false,
         [](const Request& r) {
             URLCommandLibrary::search(r.services.bridge(), r.command.item("q").value_or(QString()),
                                       r.token);
         }},
        {"stop-recording", false, [](const Request&) { RecordingController::shared().stop(); }},
        {"open-studio", true, [](const Request& r) { StudioWindowController::open(r.file); }},
        {"open-video-editor", true,
         [](const Request& r) { VideoEditorWindowController::open(r.file, false); }},
        {"show-desktop-icons", false,
         [](const Request&) {
             if (DesktopIconsHider::shared().isHidden())
                 DesktopIconsHider::shared().toggle();
         }},
        {"hide-desktop-icons", false,
         [](const Request&) {
             if (!DesktopIconsHider::shared().isHidden())
                 DesktopIconsHider::shared().toggle();
         }},
        {AppActions::unlockPinsUrlCommand, false,
         [](const Request&) { PinController::unlockAll(); }},
    };
    return table;
}

} // namespace

URLCommandRouter::URLCommandRouter(Services& services, Perform perform)
    : services_(services)
    , perform_(std::move(perform)) {}

void URLCommandRouter::handle(const QString& text) {
    if (const auto file = URLCommand::filePath(text)) {
        TestLog::record("open-file");
        AnnotateWindowController::open(services_.navigator(), *file);
        return;
    }
    // Only the scheme and the command are logged, never paths or query content.
    TestLog::record("url",
                    {{"scheme", URLCommand::rawScheme(text)}, {"host", URLCommand::rawHost(text)}});
    const auto command = URLCommand::parse(text);
    if (!command)
        return;
    // Every command may carry a request: it is begun before the host is looked at, and only
    // the work this URL starts carries its token.
    const RequestToken token =
        services_.bridge().begin(command->item("request"), command->item("output"));
    if (runCommand(*command, token))
        return;
    if (const auto action = AppActions::fromUrlCommand(command->host()))
        perform_(*action, token);
}

bool URLCommandRouter::runCommand(const URLCommand& command, RequestToken token) {
    const std::optional<QString> file = command.item("filepath");
    for (const Command& entry : commands()) {
        if (command.host() != entry.host || (entry.needsFile && !file))
            continue;
        TestLog::record("url-command", {{"command", command.host()}});
        entry.run({services_, command, file.value_or(QString()), token});
        return true;
    }
    return false;
}
