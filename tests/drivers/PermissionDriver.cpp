// The permission status on the real checks of the session it runs in, polling as the
// onboarding does. Prints one line per change of what it found:
//   mic=<status> camera=<status> screen=<0|1> accessibility=<0|1> problem=<why not screen>
// and runs until stopped.
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "onboarding/PermissionStatus.h"
#include "shell/DisplayServices.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DisplayServices display;
    // The user's settings file, where the request for screen access is remembered.
    Defaults defaults(AppPaths::settingsFile());
    PermissionStatus::Environment environment =
        PermissionStatus::Environment::system(display.capture(), display.connection(), defaults);
    environment.showHelp = nullptr; // nothing to show without a window
    PermissionStatus status(environment);
    QObject::connect(&status, &PermissionStatus::changed, [&status] {
        const QString line = QString("mic=%1 camera=%2 screen=%3 accessibility=%4 problem=%5")
                                 .arg(toString(status.mic()), toString(status.camera()))
                                 .arg(int(status.screen()))
                                 .arg(int(status.accessibility()))
                                 .arg(status.screenProblem());
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    status.start();
    return app.exec();
}
