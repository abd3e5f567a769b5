// The Studio's audio analysis on a 10-minute speech recording, each against the ffmpeg
// command line doing the same work on the same file in the same run:
//   voice clean-up (two passes, AAC)  vs  ffmpeg with the same filter chain and AAC settings;
//   voice activity (16 kHz mono float) vs  ffmpeg -ac 1 -ar 16000 -f f32le.
// Run by hand: build/bench/StudioAudioBench
#include "studio/model/VoiceActivity.h"
#include "studio/render/VoiceCleanup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Both the narration loop and the test picture are endless, so this length, passed to ffmpeg as 10
// * 60 = 600 seconds, is what ends the recording.
constexpr int kMinutes = 10;

const QString kScript = QStringLiteral(
    "Welcome to this short tour of the project. First we open the settings window and choose "
    "where recordings are saved. Then we pick an area of the screen, start the recording and "
    "talk through what we are doing. When we are done, the studio opens with the recording, "
    "and we can trim the start, add a zoom on a click, and export the movie.");

// Wall-clock time, so a figure for ffmpeg also includes starting the process and waiting for it to
// exit.
double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Blocks without a time limit, as encoding ten minutes may outlast QProcess's default wait. The
// program's output is dropped while its errors reach this process's stderr. A crash counts as
// failure whatever the exit code, which means something only after a normal exit.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The shared options keep ffmpeg from reading the terminal and let it overwrite an output without
// asking, so a timed run can't stall on a prompt.
bool ffmpeg(const QStringList& args) {
    return run("ffmpeg",
               QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Removed with its contents when main returns, on the early failure path too.
    QTemporaryDir dir;
    // flite writes this file and ffmpeg then loops it, so the order of the two calls in the
    // condition below matters: the second runs only if the first succeeded.
    const QString speech = dir.filePath("speech.wav");
    const QString recording = dir.filePath("recording.mp4");
    // The narration loops over ten minutes with a little room noise, beside a small picture,
    // as a screen recording with a microphone would be.
    if (!run("flite", {"-voice", "slt", "-t", kScript, "-o", speech}) ||
        !ffmpeg({"-stream_loop",
                 "-1",
                 "-i",
                 speech,
                 "-f",
                 "lavfi",
                 "-i",
                 "anoisesrc=a=0.003:c=pink:r=48000",
                 "-f",
                 "lavfi",
                 "-i",
                 "testsrc=size=320x180:rate=10",
                 "-filter_complex",
                 "[0:a]aresample=48000[v];[v][1:a]amix=inputs=2:duration=first:normalize=0[a]",
                 "-map",
                 "2:v",
                 "-map",
                 "[a]",
                 "-t",
                 QString::number(kMinutes * 60),
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-c:a",
                 "aac",
                 "-b:a",
                 "128k",
                 "-ac",
                 "1",
                 recording})) {
        std::fprintf(stderr, "could not make the recording (flite and ffmpeg are needed)\n");
        return 1;
    }

    std::vector<QString> cleaned;
    const double ours = seconds([&] { cleaned = VoiceCleanup::process(recording); });
    // The levels are fixed arguments, not results of the timed run above, so ffmpeg's chain is the
    // same each time.
    const VoiceFilter::Settings s = VoiceCleanup::settingsFor({-50, -20}, 1);
    // ffmpeg takes these two values as linear amplitudes, so decibels are converted by 10^(dB /
    // 20): -20 dB becomes 0.1, and 6 dB about 2.
    const QString chain =
        QStringLiteral("aformat=sample_fmts=fltp:channel_layouts=mono,highpass=f=85,"
                       "equalizer=f=3200:t=o:w=1.4:g=2,agate=threshold=%1:ratio=3:detection=peak:"
                       "attack=40:release=40:range=0.001,acompressor=threshold=0.125893:ratio=2.25:"
                       "detection=rms:attack=40:release=40:makeup=%2")
            .arg(std::pow(10, s.expanderThresholdDb / 20))
            .arg(std::pow(10, s.makeUpGainDb / 20));
    // `-vn` leaves the picture out, so only the sound is decoded, filtered and encoded, in a
    // single pass.
    const double theirs = seconds([&] {
        ffmpeg({"-i", recording, "-vn", "-af", chain, "-c:a", "aac", "-b:a", "128k",
                dir.filePath("ffmpeg-clean.m4a")});
    });
    std::printf("voice clean-up of %d min: ours %.2f s (2 passes), ffmpeg %.2f s, ratio %.2f "
                "(goal <= 1.5)\n",
                kMinutes, ours, theirs, ours / theirs);

    // Declared outside the timed lambda so that the result is still there for the counts and the
    // exit code.
    std::optional<VoiceActivity> voice;
    const double oursVad = seconds([&] { voice = VoiceActivity::analyze(recording); });
    // ffmpeg only decodes, mixes down, resamples and writes raw 4-byte samples, about 600 * 16000
    // * 4 = 38.4 MB; it detects no speech.
    const double theirsVad = seconds([&] {
        ffmpeg({"-i", recording, "-vn", "-ac", "1", "-ar", "16000", "-f", "f32le",
                dir.filePath("mono.f32")});
    });
    // Each true flag adds one; the count stays 0 if the analysis gave no result.
    size_t speaking = 0;
    if (voice)
        for (const bool s : voice->speaking())
            speaking += s;
    std::printf("voice activity: %zu windows, %zu speaking\n", voice ? voice->speaking().size() : 0,
                speaking);
    std::printf("clean-up ratio %.2f; voice activity: ours %.2f s, ffmpeg %.2f s, ratio %.2f "
                "(goal <= 1.5)\n",
                ours / theirs, oursVad, theirsVad, oursVad / theirsVad);
    // Success needs exactly one cleaned file and a voice analysis. The speed goals are only
    // printed: a ratio of 1.7 still exits with 0.
    return cleaned.size() == 1 && voice ? 0 : 1;
}
