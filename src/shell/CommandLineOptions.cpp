#include "shell/CommandLineOptions.h"

#include <cstdio>

namespace CommandLineOptions {

namespace {

// Flags of the command-line modes (src/selftest); each takes one folder.
const QStringList& modeFlags() {
    static const QStringList flags{"--render-test",  "--video-test",    "--stitch-test",
                                   "--make-icon",    "--studio-test",   "--intel-test",
                                   "--ui-snapshots", "--dmg-background"};
    return flags;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

QString usage() {
    return QStringLiteral(
        "Usage: vistrel [URL | FILE]...\n"
        "Starts Vistrel in the tray, or hands the URLs and files to the Vistrel already "
        "running.\n"
        "  vistrel://COMMAND?...  a command, e.g. vistrel://capture-area\n"
        "  FILE                   an image to open in the editor\n"
        "Options:\n"
        "  -h, --help             print this help and exit\n"
        "  --version              print the version and exit\n");
}

std::optional<int> runIfRequested(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            print(stdout, usage());
            return 0;
        }
        if (arg == "--version") {
            print(stdout, QStringLiteral("Vistrel %1\n").arg(QStringLiteral(VISTREL_VERSION)));
            return 0;
        }
    }
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (modeFlags().contains(arg)) {
            ++i; // the mode's folder, whatever it looks like
            continue;
        }
        if (arg.startsWith(QStringLiteral("--"))) {
            print(stderr,
                  QStringLiteral("vistrel: unknown option %1 (see vistrel --help)\n").arg(arg));
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace CommandLineOptions
