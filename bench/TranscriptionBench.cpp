// Speech recognition of a minute of narration: in process (the shared engine, through the
// media layer's decoder, as "Transcribe and Summarize" runs it) against the
// `pocketsphinx_continuous -infile` command line on the same 16 kHz WAV file, in the same
// run. The narration is spoken by flite from a known script, so both can be scored.
// Prints the real-time factor, peak memory, word error rate against the script and whether
// both found the same words, and on its last line the time ratio ours/command line (goal: at
// most 1.0 with the same words). Our first run loads the model, as the command line does;
// the warm figure is what a second transcription costs.
#include "platform/speech/PocketSphinxEngine.h"
#include "support/SpeechFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

const QStringList kScript = {
    "Today I will show you how to record a short video of the screen.",
    "First choose the area you want and press the record button.",
    "The timer counts down from three and then the recording starts.",
    "While you talk the microphone picks up your voice and the camera shows your face.",
    "When you are done press stop and the video opens in the editor.",
    "Here you can cut the parts you do not need and make the pauses shorter.",
    "You can also add a title and a background that matches your style.",
    "The captions come from your own speech and you can change any word.",
    "When the video looks right you export it to a file or copy it to share.",
    "That is all it takes to make a clear video for your team in a few minutes.",
    "Thank you for watching and see you in the next one.",
    "Remember that every recording stays in the library where you can find it later.",
    "Search for a word you said and the library shows the recording at once.",
    "If you forgot to turn on the microphone there is nothing to transcribe.",
    "So check the sound settings before you start and speak clearly and slowly.",
    "A quiet room helps the computer understand every word you say.",
    "Now let us look at the settings window and the shortcuts you can change.",
};

QStringList words(const QString& text) {
    static const QRegularExpression separators("[^a-z']+");
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

// Word error rate of `hypothesis` against `reference`: edits per reference word.
double wordErrorRate(const QStringList& reference, const QStringList& hypothesis) {
    std::vector<int> previous(size_t(hypothesis.size()) + 1), current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= reference.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= hypothesis.size(); ++j) {
            const int substitution =
                previous[size_t(j - 1)] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({substitution, previous[size_t(j)] + 1, current[size_t(j - 1)] + 1});
        }
        std::swap(previous, current);
    }
    return reference.isEmpty() ? 0 : double(previous.back()) / double(reference.size());
}

long peakKilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

double wavSeconds(const QString& path) {
    // 16 kHz mono 16-bit after a 44-byte header, as the ffmpeg command line writes it.
    return double(QFileInfo(path).size() - 44) / (16000.0 * 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString script = kScript.join(' ');
    const QString spoken = SpeechFixtures::speech(dir.filePath("narration.wav"), script);
    const QString file = dir.filePath("narration16k.wav");
    if (spoken.isEmpty() ||
        !SpeechFixtures::run("ffmpeg",
                             {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", spoken,
                              "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le", file})) {
        std::printf("could not make the narration (flite, ffmpeg)\n");
        return 1;
    }
    const double seconds = wavSeconds(file);
    const QStringList reference = words(script);

    // In process: cold (loads the model), then warm.
    PocketSphinxEngine engine;
    const long baseKb = peakKilobytes(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    const SpeechTranscript cold = engine.transcribeFile(file);
    const double coldSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const SpeechTranscript warm = engine.transcribeFile(file);
    const double warmSeconds = timer.nsecsElapsed() / 1e9;
    const long ourKb = peakKilobytes(RUSAGE_SELF) - baseKb;

    // The command line on the same file, with the same model.
    const QString model = PocketSphinxEngine::defaultModelFolder();
    QProcess cli;
    timer.restart();
    cli.start("pocketsphinx_continuous",
              {"-infile", file, "-hmm", model + "/en-us", "-lm", model + "/en-us.lm.bin", "-dict",
               model + "/cmudict-en-us.dict", "-logfn", "/dev/null"});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::printf("pocketsphinx_continuous failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const double cliSeconds = timer.nsecsElapsed() / 1e9;
    const long cliKb = peakKilobytes(RUSAGE_CHILDREN);
    const QString cliText =
        QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).join(' ');

    const QStringList ours = words(cold.text);
    const QStringList theirs = words(cliText);
    std::printf("narration: %.1f s of flite speech, %lld words in the script\n", seconds,
                static_cast<long long>(reference.size()));
    std::printf("in process, first run (loads the model): %.2f s, real-time factor %.3f\n",
                coldSeconds, coldSeconds / seconds);
    std::printf("in process, second run (model loaded):   %.2f s, real-time factor %.3f\n",
                warmSeconds, warmSeconds / seconds);
    std::printf("in process: peak memory +%ld MB, word error rate %.1f %%, %zu timed words\n",
                ourKb / 1024, 100 * wordErrorRate(reference, ours), cold.words.size());
    std::printf("pocketsphinx_continuous: %.2f s, real-time factor %.3f, peak memory %ld MB, "
                "word error rate %.1f %%\n",
                cliSeconds, cliSeconds / seconds, cliKb / 1024,
                100 * wordErrorRate(reference, theirs));
    std::printf("same words as the command line: %s (warm run the same: %s)\n",
                ours == theirs ? "yes" : "no", words(warm.text) == ours ? "yes" : "no");
    if (ours != theirs)
        std::printf("  ours:   %s\n  theirs: %s\n", qPrintable(ours.join(' ')),
                    qPrintable(theirs.join(' ')));
    std::printf("ratio in-process/command-line: %.2f\n", coldSeconds / cliSeconds);
    return 0;
}
