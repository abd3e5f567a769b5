#include "shell/CommandLineOptions.h"

#include <QHash>
#include <cstdio>

namespace CommandLineOptions {

namespace {

// Flags of the command-line modes (src/selftest) and how many arguments each takes: a folder
// or file, or for the Studio frame a video, a time and an output image.
const QHash<QString, int>& modeFlags() {
    static const QHash<QString, int> flags{
        {"--render-test", 1},  {"--video-test", 1},     {"--stitch-test", 1},
        {"--make-icon", 1},    {"--studio-test", 1},    {"--intel-test", 1},
        {"--ui-snapshots", 1}, {"--dmg-background", 1}, {"--studio-frame", 3}};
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
        "  -h, --help, help       print this help and exit\n"
        "  --version              print the version and exit\n");
}

std::optional<int> runIfRequested(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // `help` alone as the first word: `vtl help`, through the link the install command
        // makes, asks the same.
        if (arg == "--help" || arg == "-h" || (i == 1 && arg == "help")) {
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
            i += modeFlags().value(arg); // the mode's arguments, whatever they look like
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
