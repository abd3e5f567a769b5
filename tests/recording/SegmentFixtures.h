#pragma once

#include "platform/media/SegmentWriter.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

// Small segment files made by the real writer, and what ffprobe says of a file.
namespace SegmentFixtures {

struct Segment {
    int frames = 10; // video frames at `fps`, from host time 100
    int fps = 30;
    double audioSeconds = 0; // stereo system audio from the first frame on
    QSize size{64, 48};
};

// Writes the segment (not live, so nothing is dropped); false when the writer failed.
inline bool write(const QString& path, const Segment& s) {
    SegmentWriterSettings settings;
    settings.size = s.size;
    settings.fps = s.fps;
    settings.realTime = false;
    if (s.audioSeconds > 0)
        settings.audio = {SegmentAudio::system};
    auto writer = SegmentWriter::create(path, settings);
    QImage image(s.size, QImage::Format_RGB32);
    const std::vector<float> silence(480 * 2, 0.0f);
    const int chunks = int(s.audioSeconds * 100);
    for (int i = 0, c = 0; i < s.frames || c < chunks;) {
        const double frameTime = 100.0 + double(i) / s.fps;
        const double chunkTime = 100.0 + c * 0.01;
        if (i < s.frames && (c >= chunks || frameTime <= chunkTime)) {
            image.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
            writer->appendVideo(image, frameTime);
            ++i;
        } else {
            writer->appendAudio({silence.data(), 480, 2, 48000}, chunkTime, SegmentAudio::system);
            writer->keepAlive(chunkTime);
            ++c;
        }
    }
    return writer->finish();
}

// ffprobe's answer for `entries` (e.g. "format=duration"), one value a line.
inline QStringList probe(const QString& path, const QString& entries,
                         const QStringList& extra = {}) {
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error"} + extra +
                           QStringList{"-show_entries", entries, "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

inline double duration(const QString& path) {
    return probe(path, "format=duration").value(0).toDouble();
}

} // namespace SegmentFixtures
