// The Studio self-check's sound and device groups: voice presence and silences of a fixed
// speaking pattern, the voice clean-up of the source and its export, a phone recording in
// its device frame, and a movie without sound refused for transcription.
#include "selftest/StudioCheckRun.h"

#include "core/FailureMessage.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaRemux.h"
#include "recording/session/DeviceRecorderController.h"
#include "selftest/CommandLineMode.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/TimedWords.h"
#include "studio/model/VoiceActivity.h"
#include "studio/render/StudioRenderer.h"
#include "studio/render/VoiceCleanup.h"

#include <QFile>

namespace {

constexpr double kWindow = 0.05;
constexpr QSize kPhoneSize(444, 960);

// 80 windows of 0.05 s: speech for the first second and the last half second.
std::vector<bool> speakingPattern() {
    std::vector<bool> speaking(80);
    for (size_t j = 0; j < speaking.size(); ++j)
        speaking[j] = j < 20 || j >= 70;
    return speaking;
}

// The seconds of a media file, -1 when it cannot be read.
double secondsOf(const QString& path) {
    try {
        return MediaReader::open(path)->probe().duration;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

void StudioCheckRun::voicePresence() {
    const VoiceActivity voice(kWindow, speakingPattern());
    QStringList silences;
    for (const auto& [start, end] : voice.silences(1.0))
        silences << QString::asprintf("%.2f-%.2f", start, end);
    CommandLineMode::printLine(
        QString::asprintf("voice presence: 0.5s %.2f, 2.0s %.2f, 3.0s %.2f, 3.4s %.2f; silences ",
                          voice.presence(0.5, 1.5), voice.presence(2.0, 1.5),
                          voice.presence(3.0, 1.5), voice.presence(3.4, 1.5)) +
        silences.join(u','));
}

void StudioCheckRun::voiceCleanup() {
    // Cleaned files of an earlier run would be reused; this run cleans afresh.
    for (const int track : {0, 1})
        QFile::remove(VoiceCleanup::cleanedFile(source_, track));
    const std::vector<QString> cleaned = VoiceCleanup::process(source_);
    QStringList durations;
    for (const QString& path : cleaned)
        durations << QString::asprintf("%.2f", secondsOf(path));
    CommandLineMode::printLine(
        QStringLiteral("voice clean-up: %1 track(s), %2s (expected about 4.00)")
            .arg(cleaned.size())
            .arg(durations.join(QStringLiteral(", "))));

    StudioSettings clean = project_;
    clean.setCleanVoice(true);
    exportTo(rendererFor(clean), file(QStringLiteral("studio-clean.mp4")));
    CommandLineMode::printLine(QStringLiteral("clean voice export: ok"));
}

// A portrait phone recording drawn in its device frame.
void StudioCheckRun::deviceFrame() {
    const QString phone = file(QStringLiteral("phone.mp4"));
    VideoSelfTest::writeSynthetic(phone, 1, 30, kPhoneSize);
    StudioSettings device;
    device.setDeviceFrame(true);
    device.setDrawCursor(false);
    const StudioRenderer renderer(device, QSizeF(kPhoneSize), 1, 30, nullptr, false, std::nullopt,
                                  nullptr, backgrounds_.pictures);
    const std::unique_ptr<MediaReader> phoneFrames = MediaReader::open(phone);
    const QImage frame =
        renderer.render(pictureAt(*phoneFrames, 0.5, QStringLiteral("phone movie")), {}, {}, 0.5);
    if (!frame.isNull())
        CommandLineMode::writePNG(frame, file(QStringLiteral("device-frame.png")));

    // A device list that cannot be read counts no device.
    qsizetype devices = 0;
    try {
        devices = DeviceRecorderController::connectedDevices().result().size();
    } catch (const std::exception&) {
    }
    CommandLineMode::printLine(
        QStringLiteral("device frame: video %1; iOS devices connected now: %2")
            .arg(CommandLineMode::rect(renderer.videoRect()))
            .arg(devices));
}

// The source's picture alone, which transcription must refuse.
void StudioCheckRun::silentTranscription() {
    const QString silent = file(QStringLiteral("silent.mp4"));
    QFile::remove(silent);
    // A stream copy of the whole first video track; nothing is written without one.
    MediaRemux::cutVideo(source_, {{0, secondsOf(source_) + 1, 0}}, silent);
    try {
        Transcription::timedWords(silent, *SpeechEngine::create()).result();
    } catch (...) {
        CommandLineMode::printLine(QStringLiteral("silent transcription: refused: ") +
                                   failureMessage(std::current_exception()));
        return;
    }
    expect(false);
    CommandLineMode::printLine(QStringLiteral("silent transcription: NOT refused (unexpected)"));
}
