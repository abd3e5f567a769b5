#include "tools/TimelapseWriter.h"

#include "export/ImageExport.h"
#include "export/RecorderError.h"
#include "platform/media/MediaWriter.h"

#include <QPainter>
#include <cmath>
#include <optional>

namespace TimelapseWriter {

QSize videoSize(QSize frame) {
    if (frame.isEmpty())
        return {};
    double width = std::min(frame.width(), maxWidth) & ~1;
    double height = std::floor(double(frame.height()) * width / frame.width());
    const double area = width * height;
    if (area > double(maxArea)) {
        const double scale = std::sqrt(double(maxArea) / area);
        width = std::floor(width * scale);
        height = std::floor(height * scale);
    }
    return QSize(int(width) & ~1, int(height) & ~1);
}

namespace {

// `image` fitted into a black picture of `size`, centred.
QImage letterboxed(const QImage& image, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale =
        std::min(double(size.width()) / image.width(), double(size.height()) / image.height());
    const QSizeF shown(image.width() * scale, image.height() * scale);
    painter.drawImage(
        QRectF(QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2),
               shown),
        image);
    return picture;
}

} // namespace

int make(const QStringList& frames, int fps, const QString& output) {
    if (fps <= 0)
        throw RecorderError::unsupported(QStringLiteral("Invalid frame rate"));
    std::unique_ptr<MediaWriter> writer;
    QSize size;
    int written = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const std::optional<ScreenImage> frame = ImageExport::load(frames[i]);
        if (!frame || frame->image.isNull())
            continue; // the picture before stays on screen a frame time longer
        if (!writer) {
            size = videoSize(frame->image.size());
            if (size.isEmpty())
                continue;
            MediaWriterSettings settings;
            settings.videoSize = size;
            settings.fps = fps;
            writer = MediaWriter::create(output, settings);
        }
        writer->appendVideo(
            frame->image.size() == size ? frame->image : letterboxed(frame->image, size), i);
        ++written;
    }
    if (!writer)
        throw RecorderError::unsupported(QStringLiteral("Unreadable frame"));
    writer->finish();
    return written;
}

} // namespace TimelapseWriter
