#include "shell/URLCommandRouter.h"

#include "annotate/window/AnnotateWindowController.h"
#include "core/TestLog.h"
#include "design/HUD.h"
#include "desktop/DesktopIconsHider.h"
#include "onboarding/PermissionChecks.h"
#include "pin/PinController.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "recording/session/RecordingController.h"
#include "shell/AppNavigator.h"
#include "shell/Diagnostics.h"
#include "shell/DisplayServices.h"
#include "shell/Services.h"
#include "shell/URLCommand.h"
#include "shell/URLCommandImages.h"
#include "shell/URLCommandLibrary.h"
#include "studio/window/StudioWindowController.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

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
    // True when the command's work answers its request itself; otherwise the router
    // answers once the command has been handed its work.
    bool answers = false;
    // What the command's own work says, on screen and in the answer, of a file that is not
    // there or no regular file. None (or no function): the command reads its file as an
    // image and answers such a file as any unreadable image, on screen nothing.
    std::optional<ImportFailure> (*refusal)(const QString& file) = nullptr;
};

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
constexpr double kRefusalSeconds = 2.5;

std::optional<ImportFailure> editorRefusal(const QString& file) {
    return ImportFailure{QStringLiteral("Could not open image"), QFileInfo(file).fileName()};
}

std::optional<ImportFailure> importRefusal(const QString& file) {
    return MediaImport::refusal(file);
}

std::optional<ImportFailure> cardRefusal(const QString& file) {
    if (URLCommandLibrary::isMedia(file))
        return MediaImport::refusal(file);
    return std::nullopt;
}

std::optional<ImportFailure> videoEditorRefusal(const QString& file) {
    return ImportFailure{QStringLiteral("Not a playable video"), QFileInfo(file).fileName()};
}

void answerDiagnostics(Replies& replies, RequestToken token, DisplayServices& display) {
    Diagnostics::write(PermissionChecks::system(display.capture(), display.connection()))
        .then(replies.lifetime(), [&replies, token](bool written) {
            if (written)
                replies.complete(Diagnostics::reportPath(), std::nullopt, token);
            else
                replies.fail(QStringLiteral("Could not write the diagnostics report"), token);
        });
}

// Actions whose work answers the request it was given (captures answer with their image,
// "cancelled" or an error); every other action is answered once it has started.
bool actionAnswers(AppAction action) {
    switch (action) {
    case AppAction::allInOne:
    case AppAction::captureArea:
    case AppAction::capturePreviousArea:
    case AppAction::captureFullscreen:
    case AppAction::captureWindow:
    case AppAction::selfTimer:
    case AppAction::captureText:
    case AppAction::captureTranslate:
    case AppAction::scrollingCapture:
    case AppAction::pickColor:
        return true;
    default:
        return false;
    }
}

// Tried top to bottom; the first match runs. Commands that wait (reading, recognition, the
// model, importing) answer later from their workers.
const QList<Command>& commands() {
    static const QList<Command> table{
        {"open-annotate", true,
         [](const Request& r) { AnnotateWindowController::open(r.services.editor(), r.file); },
         false, editorRefusal},
        {"add-quick-access-overlay", true,
         [](const Request& r) {
             URLCommandLibrary::addToQuickAccess(r.services.bridge(), r.services.cards(),
                                                 r.services.history(), r.services.recording(),
                                                 r.file, r.token);
         },
         true, cardRefusal},
        {"pin", true,
         [](const Request& r) {
             URLCommandLibrary::pin(r.services.bridge(), r.services.navigator(), r.file, r.token);
         },
         true},
        {"open-settings", false,
         [](const Request& r) {
             const auto page = r.command.item("page");
             r.services.navigator().openSettings(page ? settingsPageFromString(*page)
                                                      : std::nullopt);
         }},
        {"onboarding", false, [](const Request& r) { r.services.navigator().showOnboarding(); }},
        // The answer names the report file once it is written.
        {"diagnostics", false,
         [](const Request& r) {
             answerDiagnostics(r.services.bridge(), r.token, r.services.display());
         },
         true},
        {"ocr-file", true,
         [](const Request& r) {
             URLCommandImages::recognizeFile(r.services.bridge(), r.file, r.token,
                                             r.services.textEngine(), r.services.barcodeReader());
         },
         true},
        {"redact", true,
         [](const Request& r) {
             URLCommandImages::redactFile(r.services.bridge(), r.file, r.command.item("output"),
                                          r.token, r.services.defaults(), r.services.pictures(),
                                          r.services.sensitiveEngines());
         },
         true},
        {"describe-file", true,
         [](const Request& r) {
             URLCommandImages::describeFile(r.services.bridge(), r.file, r.token,
                                            r.services.intelligenceTools());
         },
         true},
        {"search", false,
         [](const Request& r) {
             URLCommandLibrary::search(r.services.bridge(), r.services.history(),
                                       r.command.item("q").value_or(QString()), r.token);
         },
         true},
        {"stop-recording", false, [](const Request& r) { r.services.recording().stop(); }},
        {"open-studio", true,
         [](const Request& r) {
             StudioWindowController::openFromLink(r.services.studio(), r.file);
         },
         false, importRefusal},
        {"open-video-editor", true,
         [](const Request& r) {
             VideoEditorWindowController::open(r.services.videoEditor(), r.file, false);
         },
         false, videoEditorRefusal},
        {"show-desktop-icons", false,
         [](const Request& r) {
             if (r.services.iconsHider().isHidden())
                 r.services.iconsHider().toggle();
         }},
        {"hide-desktop-icons", false,
         [](const Request& r) {
             if (!r.services.iconsHider().isHidden())
                 r.services.iconsHider().toggle();
         }},
        {AppActions::unlockPinsUrlCommand, false,
         [](const Request& r) { PinController::unlockAll(r.services.windows()); }},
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
        AnnotateWindowController::open(services_.editor(), *file);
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
    if (const auto action = AppActions::fromUrlCommand(command->host())) {
        perform_(*action, token);
        if (!actionAnswers(*action))
            services_.bridge().finish({{"status", "ok"}}, token);
        return;
    }
    // Nothing ran: a request still gets its one answer.
    const bool knownCommand =
        std::any_of(commands().begin(), commands().end(),
                    [&](const Command& c) { return c.host == command->host(); });
    services_.bridge().fail(knownCommand
                                ? QStringLiteral("%1 needs a filepath").arg(command->host())
                                : QStringLiteral("Unknown command: %1").arg(command->host()),
                            token);
}

bool URLCommandRouter::runCommand(const URLCommand& command, RequestToken token) {
    const std::optional<QString> file = command.item("filepath");
    for (const Command& entry : commands()) {
        if (command.host() != entry.host || (entry.needsFile && !file))
            continue;
        TestLog::record("url-command", {{"command", command.host()}});
        // Only a regular file is handed on (checked without opening it): a FIFO, a device or
        // a pipe named through /proc would block whichever worker reads it. The refusal says
        // what the command's work would have said of it.
        if (entry.needsFile && !QFileInfo(*file).isFile()) {
            const std::optional<ImportFailure> refused =
                entry.refusal ? entry.refusal(*file) : std::nullopt;
            if (refused) {
                HUD::show(refused->message, refused->detail, kWarning, kRefusalSeconds);
                services_.bridge().finish(URLCommandLibrary::failureAnswer(*refused, *file), token);
            } else {
                services_.bridge().finish({{"status", "error"},
                                           {"message", URLCommandImages::kUnreadable},
                                           {"path", *file}},
                                          token);
            }
            return true;
        }
        entry.run({services_, command, file.value_or(QString()), token});
        if (!entry.answers)
            answerStarted(entry.needsFile ? file : std::nullopt, token);
        return true;
    }
    return false;
}

void URLCommandRouter::answerStarted(const std::optional<QString>& file, RequestToken token) {
    if (file)
        services_.bridge().complete(*file, std::nullopt, token);
    else
        services_.bridge().finish({{"status", "ok"}}, token);
}
