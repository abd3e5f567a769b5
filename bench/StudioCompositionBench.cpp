// The Studio's composition against the ffmpeg command line, in one run on the same files:
// 1. every frame of a 60 s 1080p30 recording through the frame source (pictures only, no
//    render) against `ffmpeg -i src -f null -` (goal: at most 1.3× its time);
// 2. one frame at a random time against `ffmpeg -ss t -i src -frames:v 1 -f null -` (goal: at
//    most 0.5×: the frame source's decoder stays open);
// 3. the build of a 1-hour recording with 100 clip edits, music, clicks and clean voice, its
//    probes cached, against ffmpeg opening the same cut as a filter graph (100 trim/atrim
//    pairs into concat, one frame); goal: under 50 ms.
// Run by hand: build/bench/StudioCompositionBench
#include "BenchProcesses.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioFrameSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

bool ffmpeg(const QStringList& args, int timeoutMs = 600000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(timeoutMs) && p.exitCode() == 0;
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/composition-bench-XXXXXX"));
    const QString hd = dir.filePath(QStringLiteral("hd.mp4"));
    const QString hour = dir.filePath(QStringLiteral("hour.mp4"));
    const QString music = dir.filePath(QStringLiteral("music.m4a"));
    std::printf("writing the sources…\n");
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=60", "-f", "lavfi", "-i",
                 "sine=f=440:d=60", "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                 "-pix_fmt", "yuv420p", "-c:a", "aac", hd}) ||
        !ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=160x90:r=10:d=3600", "-f", "lavfi", "-i",
                 "sine=f=300:d=3600:sample_rate=16000", "-c:v", "libx264", "-preset", "ultrafast",
                 "-c:a", "aac", "-b:a", "32k", hour}) ||
        !ffmpeg({"-f", "lavfi", "-i", "sine=f=220:d=30", "-c:a", "aac", music}) ||
        !QFile::copy(music, hour.chopped(3) + QStringLiteral("clean-0.m4a"))) {
        std::printf("could not write the sources with ffmpeg\n");
        return 1;
    }
    auto probes = std::make_shared<MediaProbeCache>();

    // 1. Every frame, in order.
    StudioSettings plain;
    auto hdComposition = std::make_shared<const StudioComposer::Result>(
        StudioComposer::build(hd, plain, 60, {}, std::nullopt, *probes));
    const int frames = int(hdComposition->seconds() * 30);
    const double ours = msOf([&] {
        StudioFrameSource source(hdComposition, nullptr);
        for (int i = 0; i < frames; ++i)
            source.sourceFrames(i / 30.0);
    });
    const double theirs = msOf([&] { ffmpeg({"-i", hd, "-an", "-f", "null", "-"}); });
    std::printf("all %d frames: frame source %.0f ms, ffmpeg %.0f ms, ratio %.2f (goal <= 1.3)\n",
                frames, ours, theirs, ours / theirs);

    // 2. Random access: the median of 9 times.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> when(1, 59);
    StudioFrameSource seeker(hdComposition, nullptr);
    seeker.sourceFrames(0);
    std::vector<double> times;
    for (int i = 0; i < 9; ++i)
        times.push_back(when(random));
    size_t k = 0;
    const double oursSeek = BenchProcesses::medianMs(
        9, [&] { return !seeker.sourceFrames(times[k++]).screen.isNull(); });
    k = 0;
    const double theirsSeek = BenchProcesses::medianMs(9, [&] {
        return ffmpeg({"-ss", QString::number(times[k++], 'f', 3), "-i", hd, "-an", "-frames:v",
                       "1", "-f", "null", "-"});
    });
    std::printf(
        "one random frame: frame source %.1f ms, ffmpeg %.1f ms, ratio %.2f (goal <= 0.5)\n",
        oursSeek, theirsSeek, oursSeek / theirsSeek);

    // 3. A long edit: 100 cuts and speed-ups over an hour, music, clicks and clean voice.
    StudioSettings edited;
    QList<ClipEdit> edits;
    QList<CursorTrack::Click> clicks;
    for (int i = 0; i < 100; ++i) {
        const double at = 20 + i * 35.0;
        edits.append(ClipEdit{QUuid::createUuid(),
                              i % 2 ? ClipEdit::Kind::speed : ClipEdit::Kind::cut, at, at + 8,
                              i % 2 ? 2.0 : 1.0});
    }
    for (int i = 0; i < 1000; ++i)
        clicks.append({i * 3.6, 0.5, 0.5});
    edited.setClipEdits(edits);
    edited.setMusicPath(music);
    edited.setClickSound(true);
    edited.setCleanVoice(true);
    // Probes warm, as in the editor after the first build.
    StudioComposer::build(hour, edited, 3600, clicks, std::nullopt, *probes);
    const double build = BenchProcesses::medianMs(9, [&] {
        return StudioComposer::build(hour, edited, 3600, clicks, std::nullopt, *probes).duration >
               0;
    });
    const EditTimeline timeline(edited, 3600);
    QString graph;
    int n = 0;
    for (const EditTimeline::Piece& p : timeline.pieces()) {
        graph += QStringLiteral("[0:v]trim=%1:%2,setpts=PTS-STARTPTS[v%3];"
                                "[0:a]atrim=%1:%2,asetpts=PTS-STARTPTS[a%3];")
                     .arg(p.sourceStart, 0, 'f', 3)
                     .arg(p.sourceEnd, 0, 'f', 3)
                     .arg(n);
        ++n;
    }
    for (int i = 0; i < n; ++i)
        graph += QStringLiteral("[v%1][a%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(n);
    const double theirsBuild = BenchProcesses::medianMs(3, [&] {
        return ffmpeg({"-i", hour, "-filter_complex", graph, "-map", "[v]", "-map", "[a]",
                       "-frames:v", "1", "-f", "null", "-"});
    });
    std::printf("build of a 1-hour edit (%d pieces): %.2f ms, ffmpeg opening its graph %.1f ms, "
                "ratio %.3f (goal under 50 ms)\n",
                n, build, theirsBuild, build / theirsBuild);
    return 0;
}
