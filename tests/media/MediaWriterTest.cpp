#include "platform/media/MediaWriter.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The raw 4:2:0 planes ffmpeg gives for `arguments` (input and filters), or empty.
QByteArray rawPlanes(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + arguments +
                               QStringList{"-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

// Noise, so that every chroma row differs from its neighbours, with a sharp edge in
// colour every few rows.
QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = (y / 3) % 2 ? random.generate() | 0xff000000 : qRgb(250, 10, 10);
    }
    return image;
}

} // namespace

// A picture of the video's own size is converted to 4:2:0 in bands side by side; the
// planes must come out as one pass of the scaler over the whole picture gives them, with
// no seam where two bands meet. Encoded losslessly, the decoded planes are the converted
// ones, compared with ffmpeg's own bicubic BT.709 conversion of the same picture.
TEST(MediaWriter, PicturesOfTheVideoSizeConvertAsInOnePass) {
    for (const QSize size : {QSize(1920, 1080), QSize(640, 482), QSize(320, 130)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QTemporaryDir dir;
        const QString movie = dir.filePath("movie.mp4"), picture = dir.filePath("picture.png");
        const QImage image = noise(size);
        ASSERT_TRUE(image.save(picture));
        MediaWriterSettings settings;
        settings.videoSize = size;
        settings.fps = 10;
        settings.crf = 0; // lossless
        auto writer = MediaWriter::create(movie, settings);
        writer->appendVideo(image, 0);
        writer->finish();

        const QByteArray ours = rawPlanes({"-i", movie});
        const QByteArray onePass = rawPlanes(
            {"-i", picture, "-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic"});
        ASSERT_EQ(ours.size(), size.width() * size.height() * 3 / 2);
        EXPECT_TRUE(ours == onePass);
    }
}
