/*
 * Writes a short synthetic movie into the requested folder, exports it as two GIFs, a trimmed MP4
 * and a poster picture, and reads the results back to compare them with what the known source must
 * give. The synthetic movie comes first because the exports read it. A wrong result is printed and
 * remembered while the remaining steps go on; an exception ends the run at once. Either one makes
 * the result 1 instead of 0.
 */
#include "selftest/VideoSelfTest.h"

#include "export/MediaExport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "selftest/CommandLineMode.h"
#include "selftest/SyntheticMovieWriter.h"
#include "util/VideoInfo.h"

#include <QDir>
#include <cmath>
#include <numeric>

namespace VideoSelfTest {

namespace {

constexpr int kSeconds = 4;
constexpr int kFps = 30;
constexpr QSize kSize(640, 360);
// Half the width of kSize, so a GIF that keeps the proportions is 320×180, the kSize / 2 that the
// check asks for.
constexpr int kGifWidth = 320;
// Both numbers lie well below the four seconds of the source, so an untrimmed copy cannot pass the
// duration check.
constexpr MediaTimeRange kTrim{1.0, 2.0};

// The run: prints one line per step. Returns false when a step failed or a result is not
// what the synthetic movie must give.
class Check {
public:
    explicit Check(QString folder)
        : dir_(std::move(folder)) {}

    bool run() {
        CommandLineMode::printLine(QStringLiteral("writing synthetic video…"));
        try {
            steps();
        } catch (const std::exception& e) {
            CommandLineMode::printLine(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
            return false;
        }
        return ok_;
    }

private:
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Only records the failure, so one run can report several; nothing sets ok_ back to true.
    void expect(bool good, const QString& what) {
        if (!good) {
            CommandLineMode::printLine(QStringLiteral("check failed: ") + what);
            ok_ = false;
        }
    }

    void steps() {
        const QString synthetic = file("synthetic.mp4");
        writeSynthetic(synthetic, kSeconds, kFps, kSize);
        source(synthetic);

        const QString gif = file("out.gif");
        MediaExport::exportGIFBlocking(synthetic, std::nullopt, 10, kGifWidth, gif);
        auto gifReader = MediaReader::open(gif);
        const int gifFrames = int(gifReader->frameDurations().size());
        // A missing first frame leaves an invalid QSize, which fails the size check below instead
        // of being dereferenced.
        const auto first = gifReader->frameAtIndex(0);
        const QSize gifFrameSize = first ? first->size() : QSize();
        CommandLineMode::printLine(QStringLiteral("gif: %1 frames %2x%3 %4")
                                       .arg(gifFrames)
                                       .arg(gifFrameSize.width())
                                       .arg(gifFrameSize.height())
                                       .arg(MediaExport::fileSizeString(gif)));
        // Four seconds at 10 frames per second must give 40 frames.
        expect(gifFrames == kSeconds * 10 && gifFrameSize == kSize / 2, "out.gif frames or size");

        const QString gif15 = file("out15.gif");
        MediaExport::exportGIFBlocking(synthetic, std::nullopt, 15, kGifWidth, gif15);
        gif15Line(gif15);

        const QString trimmed = file("trimmed.mp4");
        MediaExport::exportMP4Blocking(synthetic, kTrim, MP4Quality::p720, true, trimmed);
        trimmedLine(trimmed);

        if (const auto poster = MediaExport::posterBlocking(synthetic, 1600)) {
            CommandLineMode::writePNG(*poster, file("poster.png"));
            CommandLineMode::printLine(
                QStringLiteral("poster: %1x%2").arg(poster->width()).arg(poster->height()));
            // The 1600 asked for exceeds the source's width of 640; the poster must still come out
            // at 640×360, not enlarged.
            expect(poster->size() == kSize, "poster size");
        } else {
            expect(false, "no poster frame");
        }

        if (const auto middle = gifReader->frameAtIndex(gifFrames / 2))
            CommandLineMode::writePNG(*middle, file("gif-mid.png"));
        else
            expect(false, "no middle frame in out.gif");
    }

    void source(const QString& synthetic) {
        const auto info = VideoInfo::load(synthetic);
        CommandLineMode::printLine(
            QStringLiteral("source: %1 duration %2s size %3")
                .arg(MediaExport::fileSizeString(synthetic),
                     QString::asprintf("%.2f", info ? info->duration : -1.0),
                     CommandLineMode::size(info ? QSizeF(info->naturalSize) : QSizeF(0, 0))));
        // Sound is required here so that its absence in trimmed.mp4 later shows that the export
        // dropped it.
        expect(info && std::abs(info->duration - kSeconds) < 0.05 && info->naturalSize == kSize &&
                   info->hasAudio,
               "synthetic.mp4 duration, size or sound");
    }

    // Catches MediaError itself, so an unreadable out15.gif counts as one failed check and the
    // trimming and poster steps still run.
    void gif15Line(const QString& gif15) {
        std::vector<double> delays;
        try {
            delays = MediaReader::open(gif15)->frameDurations();
        } catch (const MediaError&) {
            expect(false, "out15.gif cannot be read");
            return;
        }
        const double playback = std::accumulate(delays.begin(), delays.end(), 0.0);
        CommandLineMode::printLine(QStringLiteral("gif15: %1 frames, playback %2s")
                                       .arg(delays.size())
                                       .arg(QString::asprintf("%.2f", playback)));
        // GIF delays are whole hundredths of a second, and a fifteenth is 6.67 of them. Sixty
        // frames of 7 would play for 4.20 s and of 6 for 3.60 s, so the delays have to mix, such
        // as 7, 7, 6 repeated twenty times for 400 hundredths, to pass within 0.005 s.
        expect(int(delays.size()) == kSeconds * 15 && std::abs(playback - kSeconds) < 0.005,
               "out15.gif frames or playback");
    }

    void trimmedLine(const QString& trimmed) {
        const auto info = VideoInfo::load(trimmed);
        // A file that cannot be read has no known sound: say so rather than guess.
        const QString audio = info ? (info->hasAudio ? "true" : "false") : "unknown";
        CommandLineMode::printLine(QStringLiteral("trimmed: duration %1s audio=%2 %3")
                                       .arg(QString::asprintf("%.2f", info ? info->duration : -1.0),
                                            audio, MediaExport::fileSizeString(trimmed)));
        expect(info && std::abs(info->duration - kTrim.duration) < 0.05 && !info->hasAudio,
               "trimmed.mp4 duration or sound");
    }

    QDir dir_;
    bool ok_ = true;
};

} // namespace

// Gives no value when folderMode finds no folder for the option; otherwise 0 for a passed run and
// 1 for a failed one.
std::optional<int> runIfRequested(const QStringList& args) {
    const auto folder = CommandLineMode::folderMode(args, QStringLiteral("--video-test"));
    if (!folder)
        return std::nullopt;
    return CommandLineMode::runWhileSpinning([&] { return Check(*folder).run(); }) ? 0 : 1;
}

} // namespace VideoSelfTest
