/*
 * Builds argument lists for flite and ffmpeg and runs each tool as a child process while the
 * caller waits. The video functions share the quiet flags, the test pattern and mostly the H.264
 * settings. Each maker turns the tool's success into the path it was given, and a failure into an
 * empty string.
 */
#include "support/SpeechFixtures.h"

#include <QProcess>

namespace SpeechFixtures {

namespace {

// -nostdin keeps ffmpeg from reading the test's own input, and -y overwrites an existing file
// instead of asking first.
const QStringList kQuiet = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
const QString kPattern = QStringLiteral("testsrc=size=160x120:rate=10");
const QStringList kVideoCodec = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

QStringList input(const QString& source) {
    // The prefix is six characters long, so "lavfi:anullsrc=d=1" becomes -f lavfi -i anullsrc=d=1.
    if (source.startsWith("lavfi:"))
        return {"-f", "lavfi", "-i", source.mid(6)};
    return {"-i", source};
}

QString madeOrEmpty(bool ok, const QString& path) {
    return ok ? path : QString();
}

} // namespace

bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    // This is false for a tool that could not be started as well as for one that overran the
    // minute.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString speech(const QString& path, const QString& text) {
    return madeOrEmpty(run("flite", {"-voice", "slt", "-t", text, "-o", path}), path);
}

QString movie(const QString& path, const QString& audioInput, double videoSeconds) {
    const QStringList video =
        videoSeconds > 0
            ? QStringList{"-f", "lavfi", "-i", kPattern + ":d=" + QString::number(videoSeconds)}
            : QStringList{"-f", "lavfi", "-i", kPattern};
    // Without d= the pattern has no end, so -shortest must stop the file where the sound stops.
    const QStringList length = videoSeconds > 0 ? QStringList{} : QStringList{"-shortest"};
    const QStringList args = kQuiet + video + input(audioInput) + length + kVideoCodec +
                             QStringList{"-c:a", "aac", path};
    return madeOrEmpty(run("ffmpeg", args), path);
}

QString silentMovie(const QString& path) {
    const QStringList args = kQuiet + QStringList{"-f", "lavfi", "-i", kPattern + ":d=1"} +
                             kVideoCodec + QStringList{path};
    return madeOrEmpty(run("ffmpeg", args), path);
}

QString gif(const QString& path) {
    const QStringList args = kQuiet + QStringList{"-f", "lavfi", "-i", kPattern + ":d=1", path};
    return madeOrEmpty(run("ffmpeg", args), path);
}

} // namespace SpeechFixtures
