// Remove Pauses on a 10-minute talk (voice activity of the recording, then the cuts in the
// editor model) against `ffmpeg -af silencedetect=noise=-35dB:d=1.2` on the same file in
// the same run: the time of each, and how many of the pauses agree within 0.2 s.
// The talk is a spoken sentence repeated with silences of known lengths between the
// repeats, over faint room noise, in AAC as a recording's microphone track would be.
// Run by hand: build/bench/StudioEditsBench
#include "StudioBenchServices.h"
#include "studio/window/StudioModel.h"
#include "support/TestDocumentServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace {

constexpr int kMinutes = 10;
// Shared by the conversion, the gap lengths and the raw encode, so a sample index divided by it is
// a time in seconds.
constexpr int kRate = 16000;
// Silences between the repeats, in turn: under, near and over the 1.2 s a pause needs.
constexpr double kGaps[] = {0.4, 1.8, 0.8, 2.6, 1.5, 0.6, 3.4, 2.0, 1.0, 4.2};

const QString kSentence = QStringLiteral(
    "Here we open the settings window and choose the folder where recordings are saved.");

// Wall time on a monotonic clock, so time spent waiting for a child process counts too.
double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Blocks until the program ends, however long that takes. Its standard output is discarded; its
// error output goes to the caller's buffer when one is given and to this process's own stderr
// otherwise.
bool run(const QString& program, const QStringList& args, QByteArray* errorOutput = nullptr) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!errorOutput)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    process.waitForFinished(-1);
    if (errorOutput)
        *errorOutput = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 16 kHz mono samples of a WAV file that flite wrote (16-bit PCM, 44-byte header).
std::vector<int16_t> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll().mid(44);
    // Two bytes a sample; an odd last byte is dropped by the division, which keeps the copy inside
    // the buffer.
    std::vector<int16_t> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Bare samples without a header, so whoever reads the file must be told format, rate and channel
// count, as the encode in main does.
void writeRaw(const QString& path, const std::vector<int16_t>& samples) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
}

// The speech with its own leading and trailing quiet cut off.
std::vector<int16_t> trimmed(const std::vector<int16_t>& speech) {
    // The range kept is [first, last). Only the ends move, so quiet between words stays, and input
    // that is quiet throughout gives an empty result. Without this the sentence's own quiet ends
    // would lengthen each planted gap. The limit of 300 is about -41 dB of full scale.
    size_t first = 0, last = speech.size();
    while (first < last && std::abs(speech[first]) < 300)
        ++first;
    while (last > first && std::abs(speech[last - 1]) < 300)
        --last;
    return {speech.begin() + long(first), speech.begin() + long(last)};
}

using Ranges = std::vector<std::pair<double, double>>;

Ranges silencedetect(const QByteArray& log) {
    Ranges found;
    static const QRegularExpression start(QStringLiteral("silence_start: (-?[0-9.]+)"));
    static const QRegularExpression end(QStringLiteral("silence_end: ([0-9.]+)"));
    // Negative means no start is waiting for its end. A start reported just below zero is
    // therefore raised to 0, or its end would be ignored. A silence still open when the log ends
    // is not counted.
    double open = -1;
    for (const QByteArray& line : log.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const auto m = start.match(text); m.hasMatch())
            open = std::max(0.0, m.captured(1).toDouble());
        else if (const auto m2 = end.match(text); m2.hasMatch() && open >= 0)
            found.emplace_back(open, m2.captured(1).toDouble()), open = -1;
    }
    return found;
}

// Counts the ranges of the first list that have a partner in the second, so swapping the lists can
// change the result. Both ends must be close: with 0.2, 10.0–11.8 agrees with 10.15–11.9 but not
// with 10.0–12.1, whose end is 0.3 off.
int agreeing(const Ranges& ours, const Ranges& theirs, double within) {
    int n = 0;
    for (const auto& [s, e] : ours)
        for (const auto& [ts, te] : theirs)
            if (std::abs(s - ts) <= within && std::abs(e - te) <= within) {
                ++n;
                // One partner is enough; going on could count the same range twice.
                break;
            }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the QApplication exists, which picks its platform on construction. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString speechFile = dir.filePath("speech.wav");
    if (!run("flite", {"-voice", "slt", "-t", kSentence, "-o", speechFile})) {
        std::fprintf(stderr, "flite is needed to make the talk\n");
        return 1;
    }
    const QString converted = dir.filePath("speech16k.wav");
    // Brings the speech to one channel at kRate so it can be spliced sample by sample. If this
    // leaves no file to read, the empty check below ends the run.
    run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", speechFile, "-ac",
                   "1", "-ar", QString::number(kRate), "-c:a", "pcm_s16le", converted});
    const std::vector<int16_t> speech = trimmed(readWav(converted));
    if (speech.empty()) {
        std::fprintf(stderr, "no speech was made\n");
        return 1;
    }

    // Speech, a gap, speech, … for ten minutes, over noise about 50 dB below full scale.
    std::mt19937 random(7);
    // The silencedetect limit of -35 dB is an amplitude of about 583, nearly six deviations of
    // this noise, so the noise hardly ever interrupts a silence.
    std::normal_distribution<double> noise(0, 100);
    std::vector<int16_t> talk;
    const size_t total = size_t(kMinutes) * 60 * kRate;
    Ranges planted;
    for (size_t i = 0; talk.size() < total; ++i) {
        talk.insert(talk.end(), speech.begin(), speech.end());
        const double gap = kGaps[i % std::size(kGaps)];
        const double from = double(talk.size()) / kRate;
        // Only gaps long enough to count, and ending before the talk is cut to length, are
        // expected to be found: of the ten gaps in turn, 1.8, 2.6, 1.5, 3.4, 2.0 and 4.2.
        if (gap >= 1.2 && from + gap < double(total) / kRate)
            planted.emplace_back(from, from + gap);
        talk.resize(talk.size() + size_t(gap * kRate), 0);
    }
    // The last repeat usually overshoots; cutting back to 9,600,000 samples gives the 600 s that
    // the model is told below.
    talk.resize(total);
    // Clamped because speech plus noise can leave the 16-bit range.
    for (int16_t& s : talk)
        s = int16_t(std::clamp(double(s) + noise(random), -32768.0, 32767.0));
    const QString raw = dir.filePath("talk.raw");
    const QString recording = dir.filePath("talk.m4a");
    writeRaw(raw, talk);
    if (!run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "s16le",
                        "-ar", QString::number(kRate), "-ac", "1", "-i", raw, "-c:a", "aac", "-b:a",
                        "96k", recording})) {
        std::fprintf(stderr, "ffmpeg could not encode the talk\n");
        return 1;
    }

    NoMedia media;
    NoChooser chooser;
    Ranges ours;
    int cuts = 0;
    const double oursSeconds = seconds([&] {
        std::optional<VoiceActivity> voice = VoiceActivity::analyze(recording);
        if (!voice)
            return;
        // Read before the analysis is moved into the model below. The 1.2 matches the planted gaps
        // and the d=1.2 given to ffmpeg.
        ours = voice->silences(1.2);
        TestDocumentServices own;
        StudioModel model({recording, double(kMinutes * 60), QSizeF(1920, 1080), 30, {}, false},
                          StudioSettings(), media, chooser, *own.defaults, own.pictures,
                          own.windows);
        model.setVoice(std::move(voice));
        model.removePauses();
        cuts = int(model.settings().clipEdits().size());
        model.flushSave();
    });

    QByteArray log;
    const double theirsSeconds = seconds([&] {
        // No -loglevel error here, unlike the other ffmpeg calls: the filter reports its silences
        // as info lines on stderr, which silencedetect() parses after the timing ends.
        run("ffmpeg",
            {"-hide_banner", "-nostdin", "-i", recording, "-af", "silencedetect=noise=-35dB:d=1.2",
             "-f", "null", "-"},
            &log);
    });
    const Ranges theirs = silencedetect(log);

    std::printf("talk: %d min, %zu planted pauses of 1.2 s or more\n", kMinutes, planted.size());
    std::printf("ours: %zu pauses, %d cuts; agree with the planted ones within 0.2 s: %d\n",
                ours.size(), cuts, agreeing(ours, planted, 0.2));
    std::printf("silencedetect: %zu pauses; agree with the planted ones within 0.2 s: %d\n",
                theirs.size(), agreeing(theirs, planted, 0.2));
    // Agreement is out of ffmpeg's pauses, and a ratio below 1 means ours was faster: 3 s against
    // 6 s prints 0.50.
    std::printf("remove pauses: ours %.2f s, silencedetect %.2f s, pauses agreeing within 0.2 s "
                "%d of %zu, ratio %.2f (goal <= 1.0)\n",
                oursSeconds, theirsSeconds, agreeing(ours, theirs, 0.2), theirs.size(),
                oursSeconds / theirsSeconds);
    // Finding no pause fails the run; a missed time goal is only printed.
    return ours.empty() ? 1 : 0;
}
