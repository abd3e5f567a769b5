// The video editor's trimmed MP4 export and the remux import of a QuickTime movie against
// the ffmpeg command line doing the same, in one run on the same machine. Run by hand:
//   build/bench/VideoEditorBench
#include "BenchProcesses.h"
#include "core/Defaults.h"
#include "export/MediaExport.h"
#include "history/HistoryStore.h"
#include "recording/core/MediaImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Wall-clock time of `work` in seconds, so waiting for a child process or another thread counts as
// well.
double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

using BenchProcesses::ffmpeg;

} // namespace

int main(int argc, char** argv) {
    // Set before the QApplication is made, which chooses its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holds every input, output and the history store, and is removed with its contents at the end
    // of main.
    QTemporaryDir dir;

    // A 60 s 1080p recording with sound, and a 10-minute QuickTime movie.
    const QString recording = dir.filePath("recording.mp4");
    const QString movie = dir.filePath("movie.mov");
    // Both inputs are H.264 with AAC sound, which MP4 can hold as they are, so the movie can be
    // rewrapped without encoding. The benchmark ends with 1 if either cannot be made.
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi",
                 "-i", "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "veryfast",
                 "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", recording}) ||
        !ffmpeg({"-f",        "lavfi",   "-i",      "testsrc2=size=1280x720:rate=30:duration=600",
                 "-f",        "lavfi",   "-i",      "sine=frequency=440:duration=600",
                 "-c:v",      "libx264", "-preset", "ultrafast",
                 "-pix_fmt",  "yuv420p", "-c:a",    "aac",
                 "-shortest", "-f",      "mov",     movie}))
        return 1;

    const QString ours = dir.filePath("ours.mp4"), cli = dir.filePath("cli.mp4");
    const double tOurs = seconds([&] {
        // The range is a start and a length: 5 s plus 7 s ends at 12 s, the same cut as -ss 5 -to
        // 12 below.
        MediaExport::exportMP4Blocking(recording, MediaTimeRange{5, 7}, MP4Quality::original, false,
                                       ours);
    });
    const double tCli = seconds([&] {
        // Both -ss and -to stand before -i, so they are positions in the input and the result is 7
        // s long.
        ffmpeg({"-ss",     "5",    "-to",  "12",      "-i",        recording,    "-c:v",
                "libx264", "-crf", "20",   "-preset", "medium",    "-pix_fmt",   "yuv420p",
                "-c:a",    "aac",  "-b:a", "64k",     "-movflags", "+faststart", cli});
    });

    // Settings in memory and a store in the temporary folder keep the run away from the user's own
    // history.
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    HistoryStore store(dir.filePath("History"), *defaults);
    MediaImport import(store, [](const ImportedMedia&) {});
    const double tImport = seconds([&] {
        QFuture<std::optional<ImportFailure>> done = import.importMedia(movie);
        // Waits with the event loop running, so import steps that report back to this thread can
        // proceed; gives up after 600,000 ms, ten minutes.
        QTest::qWaitFor([&] { return done.isFinished(); }, 600000);
    });
    const double tCopy = seconds([&] {
        ffmpeg({"-i", movie, "-c", "copy", dir.filePath("copy.mp4")});
    });

    std::printf("trimmed export 5-12 s of 60 s 1080p: ours %.2f s, ffmpeg %.2f s\n", tOurs, tCli);
    std::printf(
        "remux import of a 10-minute .mov (%lld bytes): ours %.2f s, ffmpeg -c copy %.2f s\n",
        QFileInfo(movie).size(), tImport, tCopy);
    // Below 1 means ours took less time than ffmpeg.
    std::printf("ratio (ours / ffmpeg): trimmed export %.2f, remux import %.2f\n", tOurs / tCli,
                tImport / tCopy);
    return 0;
}
