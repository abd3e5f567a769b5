/*
 * Tells the user that the screen cannot be read and carries out the choice made in the alert.
 * show() records the request, runs the modal box and compares the clicked button's text with the
 * shared titles; it then opens the desktop's settings, restarts the application or does nothing. A
 * restart goes from relaunch() through startRelaunch() and relaunchCommand() to a detached shell.
 */
#include "capture/selection/PermissionPrompt.h"

#include "capture/core/CaptureService.h"
#include "core/settings/CapturePrefs.h"
#include "platform/session/Processes.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace PermissionPrompt {

namespace {
const QString openSettingsTitle = QStringLiteral("Open System Settings");
const QString reopenTitle = QStringLiteral("Reopen App");
const QString laterTitle = QStringLiteral("Later");
} // namespace

bool request(Defaults& defaults) {
    using CapturePrefs::screenCaptureRequestedFor;
    const QString identity = CaptureService::codeIdentity();
    // An old yes/no marker without an identity is turned into the current identity, so the
    // comparison below finds a match and the result is false.
    if (screenCaptureRequestedFor.value(defaults).isEmpty() &&
        CapturePrefs::requestedScreenCapture.value(defaults))
        screenCaptureRequestedFor.set(identity, defaults);
    const QString stored = screenCaptureRequestedFor.value(defaults);
    // A changed identity counts as a first request again: with "A" stored and "B" running this is
    // true, and "B" is stored for the next call.
    const bool first = stored.isEmpty() || stored != identity;
    screenCaptureRequestedFor.set(identity, defaults);
    return first;
}

QString settingsProgram() {
    // The first program found on the PATH wins, so the order decides when several desktops are
    // installed.
    for (const char* name : {"gnome-control-center", "cinnamon-settings", "mate-control-center",
                             "xfce4-settings-manager", "systemsettings", "lxqt-config"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

std::unique_ptr<QMessageBox> makeAlert() {
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Warning);
    alert->setText(QStringLiteral("Vistrel needs Screen Recording access"));
    alert->setInformativeText(QStringLiteral(
        "Vistrel could not read the screen. It needs an X11 session with access to the "
        "display: on a Wayland desktop, log out and choose an X11 (Xorg) session, then "
        "reopen the app."));
    if (!settingsProgram().isEmpty())
        alert->addButton(openSettingsTitle, QMessageBox::AcceptRole);
    alert->addButton(reopenTitle, QMessageBox::ActionRole);
    // Later is the default button, so an Enter pressed as the alert opens changes nothing.
    alert->setDefaultButton(alert->addButton(laterTitle, QMessageBox::RejectRole));
    return alert;
}

void show(Defaults& defaults) {
    // X11 shows no request of its own, so the first time, too, the alert explains.
    request(defaults);
    std::unique_ptr<QMessageBox> alert = makeAlert();
    alert->exec();
    const auto* clicked = qobject_cast<QPushButton*>(alert->clickedButton());
    if (!clicked)
        return;
    if (clicked->text() == openSettingsTitle)
        Processes::startDetached(settingsProgram(), {});
    else if (clicked->text() == reopenTitle)
        relaunch();
}

Command relaunchCommand(const QString& path) {
    // "$0" is the path: the shell never parses it as part of the command.
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 0.6; exec \"$0\""), path}};
}

bool startRelaunch(const QString& path) {
    const QFileInfo executable(path);
    // Checked up front because the shell itself would start even for a missing file and fail only
    // after its 0.6 s wait, when this process may already have quit.
    if (!executable.isFile() || !executable.isExecutable())
        return false;
    const Command command = relaunchCommand(path);
    return Processes::startDetached(command.program, command.arguments);
}

void relaunch() {
    if (!startRelaunch(QCoreApplication::applicationFilePath())) {
        QMessageBox::warning(nullptr, QStringLiteral("Vistrel could not be reopened"),
                             QStringLiteral("Quit Vistrel and start it again."));
        return;
    }
    QCoreApplication::quit();
}

} // namespace PermissionPrompt
