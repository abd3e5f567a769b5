#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Defaults;
class QMessageBox;

// The one place that explains missing screen access. X11 has no per-application
// permission and no system request of its own: the alert says what the session needs
// and can open the desktop's settings or restart the application.
namespace PermissionPrompt {

// Remembers in `defaults` the code identity access was asked for; true when this is the
// first time for this build. An earlier "requestedScreenCapture" marker counts as asked.
bool request(Defaults& defaults);

// Asks, then shows the modal alert (GUI thread).
void show(Defaults& defaults);

// Restarts the application: a detached child waits 0.6 s (so that this process has gone
// and the new one does not hand over to it) and starts the executable again. Ends this
// process only when the child started; otherwise says so in an alert.
void relaunch();

// The child's program and arguments for an executable at `path`: the path reaches the
// shell as a separate argument, never inside the command text.
struct Command {
    QString program;
    QStringList arguments;
};
Command relaunchCommand(const QString& path);

// Starts that child for `path`; false when the file is not an executable or the child
// could not be started (then nothing is left running).
bool startRelaunch(const QString& path);

// The desktop's settings program, or empty when none is installed.
QString settingsProgram();

// The alert as show() runs it (for tests: texts and buttons).
std::unique_ptr<QMessageBox> makeAlert();

} // namespace PermissionPrompt
