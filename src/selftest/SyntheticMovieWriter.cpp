/*
 * Makes a test movie from arithmetic alone, writing picture and sound side by side: one frame,
 * then one chunk of tone, until the last frame. Any frame can be drawn from its number without the
 * ones before it.
 */
#include "selftest/SyntheticMovieWriter.h"

#include "export/RecorderError.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaWriter.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace VideoSelfTest {

namespace {
constexpr int kSampleRate = 44100;
constexpr double kTwoPiTimes440 = 2764.601535159018;
} // namespace

QImage syntheticFrame(int k, int n, QSize size) {
    // The last frame has t = (n - 1) / n, so the square's right edge stops just short of 40 pixels
    // from the border.
    const double t = n > 0 ? double(k) / n : 0.0;
    const int w = size.width(), h = size.height();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgbF(float(0.1 + 0.5 * t), 0.2f, 0.5f));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn with a top-left origin; the square is centred vertically, so it sits where a
    // bottom-left origin would put it too.
    painter.fillRect(QRectF(40 + t * (w - 160), h / 2 - 40, 80, 80),
                     QColor::fromRgbF(1.0f, 0.8f, 0.1f));
    return image;
}

void writeSynthetic(const QString& path, int seconds, int fps, QSize size) {
    if (fps < 1 || seconds < 0 || size.isEmpty())
        throw RecorderError::unsupported(QStringLiteral("writer failed to start"));
    const int frames = seconds * fps;
    // Whole samples per frame, 1470 at 30 fps.
    const int chunk = kSampleRate / fps;
    try {
        MediaWriterSettings settings;
        settings.videoSize = size;
        settings.fps = fps;
        settings.sampleRate = kSampleRate;
        settings.channels = 1;
        auto writer = MediaWriter::create(path, settings);
        std::vector<int16_t> samples(static_cast<size_t>(chunk));
        for (int k = 0; k < frames; ++k) {
            writer->appendVideo(syntheticFrame(k, frames, size), k);
            for (int i = 0; i < chunk; ++i) {
                // Counted from the start of the movie, not of the chunk, so the sine runs on
                // without a jump where chunks meet: at 30 fps, frame 2 starts at sample 2940.
                const double s = double(k) * chunk + i;
                samples[size_t(i)] =
                    static_cast<int16_t>(std::sin(s * kTwoPiTimes440 / kSampleRate) * 8000.0);
            }
            writer->appendAudio(samples.data(), chunk);
        }
        writer->finish();
    } catch (const MediaError& e) {
        throw RecorderError::unsupported(e.message());
    }
}

} // namespace VideoSelfTest
