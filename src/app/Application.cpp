/*
 * Gives the command-line modes their turn before the QApplication here is built. They share one
 * argument list, and a mode answers with an exit status or with nothing; when none answers, the
 * application is set up and the result of its event loop becomes the exit status.
 */
#include "app/Application.h"

#include "app/Prefs.h"
#include "selftest/CommandLineMode.h"
#include "selftest/DMGBackground.h"
#include "selftest/IconMaker.h"
#include "selftest/IntelSelfTest.h"
#include "selftest/SelfTest.h"
#include "selftest/StitchSelfTest.h"
#include "selftest/StudioFrameDump.h"
#include "selftest/StudioSelfTest.h"
#include "selftest/UISnapshotTest.h"
#include "selftest/VideoSelfTest.h"

#include <QApplication>

namespace Application {

namespace {
QStringList processArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}
} // namespace

int main(int argc, char** argv) {
    CommandLineMode::setProcessArguments(&argc, argv);
    const QStringList args = processArguments(argc, argv);

    // The first mode that finds its flag and arguments does its work and ends the process.
    using Mode = std::optional<int> (*)(const QStringList&);
    const Mode modes[] = {
        SelfTest::runIfRequested,        VideoSelfTest::runIfRequested,
        StitchSelfTest::runIfRequested,  IconMaker::runIfRequested,
        StudioSelfTest::runIfRequested,  IntelSelfTest::runIfRequested,
        UISnapshotTest::runIfRequested,  DMGBackground::runIfRequested,
        StudioFrameDump::runIfRequested,
    };
    // An empty optional passes on to the next mode. A status of 0 still ends the process, because
    // the optional is tested and not its value.
    for (Mode mode : modes)
        if (const auto status = mode(args))
            return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistrel");
    // Without this, Qt would leave exec() when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    Prefs::registerDefaults();
    return app.exec();
}

} // namespace Application
