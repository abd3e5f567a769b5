#pragma once

#include <QFile>

#include "platform/media/MediaWriter.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <vector>

// Small movies written for the media tests.
struct ClipSpec {
    QSize size{64, 36};
    int frames = 10;
    int fps = 10;
    bool audio = false;
    int rotation = 0;
};

// Frame k is a flat grey of level 20 × k (so a decoded frame tells its number), with a
// white block in the top-left quarter to show the orientation.
inline QImage clipFrame(int k, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    const int level = std::min(255, 20 * k);
    image.fill(QColor(level, level, level));
    for (int y = 0; y < size.height() / 4; ++y)
        for (int x = 0; x < size.width() / 4; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

inline void writeClip(const QString& path, const ClipSpec& spec) {
    MediaWriterSettings settings;
    settings.videoSize = spec.size;
    settings.fps = spec.fps;
    settings.rotation = spec.rotation;
    settings.sampleRate = spec.audio ? 44100 : 0;
    auto writer = MediaWriter::create(path, settings);
    const int chunk = 44100 / spec.fps;
    std::vector<int16_t> samples(size_t(chunk), 0);
    for (int k = 0; k < spec.frames; ++k) {
        writer->appendVideo(clipFrame(k, spec.size), k);
        if (spec.audio) {
            for (int i = 0; i < chunk; ++i)
                samples[size_t(i)] = int16_t(std::sin((k * chunk + i) * 0.0627) * 6000);
            writer->appendAudio(samples.data(), chunk);
        }
    }
    writer->finish();
}

// Rewrites the movie header of an MPEG-4 file (version 0 "mvhd") to claim `ticks` of its
// time scale, as a damaged or hostile file may; the streams keep their true length.
inline void claimMovieDuration(const QString& path, quint32 ticks) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype header = bytes.indexOf("mvhd");
    ASSERT_GT(header, 0);
    ASSERT_EQ(bytes[header + 4], 0) << "a version 0 header";
    // Version and flags, creation and modification times, time scale: then the duration.
    const qsizetype at = header + 4 + 4 + 4 + 4 + 4;
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((ticks >> (24 - 8 * i)) & 0xFF);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// One second of 440 Hz tone and nothing else.
inline void writeAudioOnly(const QString& path) {
    MediaWriterSettings settings;
    settings.sampleRate = 44100;
    auto writer = MediaWriter::create(path, settings);
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::sin(double(i) * 0.0627) * 6000);
    writer->appendAudio(samples.data(), int(samples.size()));
    writer->finish();
}

inline int greyLevel(const QImage& image) {
    return qGray(image.pixel(image.width() * 3 / 4, image.height() * 3 / 4));
}
