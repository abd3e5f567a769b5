#include "tools/TimelapseWriter.h"

#include "core/Async.h"
#include "export/ImageExport.h"
#include "export/RecorderError.h"
#include "platform/media/MediaWriter.h"

#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// Decoded pictures handed back by the encoder for the readers to decode into. Shared with
// the reading tasks, which may outlive make() when it throws.
class SparePictures {
public:
    QImage take() {
        const std::lock_guard lock(mutex_);
        if (pictures_.empty())
            return {};
        QImage picture = std::move(pictures_.back());
        pictures_.pop_back();
        return picture;
    }
    // Kept only when nothing else holds the picture (else decoding into it would copy it
    // first), and no more than `most`.
    void give(QImage picture, int most) {
        if (picture.isNull() || !picture.isDetached())
            return;
        const std::lock_guard lock(mutex_);
        if (int(pictures_.size()) < most)
            pictures_.push_back(std::move(picture));
    }

private:
    std::mutex mutex_;
    std::vector<QImage> pictures_;
};

} // namespace

int make(const QStringList& frames, int fps, const QString& output) {
    if (fps <= 0)
        throw RecorderError::unsupported(QStringLiteral("Invalid frame rate"));
    // Decoding the pictures costs more than encoding them: a few are read on the thread pool
    // ahead of the encoder, which takes them in order. The window bounds the memory held.
    const int ahead = std::clamp(QThread::idealThreadCount(), 2, 6);
    std::deque<QFuture<std::optional<ScreenImage>>> reading;
    // Pictures the encoder is done with, decoded into again: fresh memory for every frame
    // costs more in page faults than the copy into it.
    const auto spares = std::make_shared<SparePictures>();
    int next = 0;
    const auto readAhead = [&] {
        while (next < frames.size() && int(reading.size()) < ahead)
            reading.push_back(Async::run([path = frames[next++], spares] {
                std::optional<ScreenImage> frame = ImageExport::load(path, spares->take());
                // In the encoder's own pixel layout, converted here rather than on its thread.
                if (frame && !frame->image.isNull() &&
                    frame->image.format() != QImage::Format_RGB32)
                    frame->image = frame->image.convertToFormat(QImage::Format_RGB32);
                return frame;
            }));
    };
    std::unique_ptr<MediaWriter> writer;
    QSize size;
    int written = 0;
    for (int i = 0; i < frames.size(); ++i) {
        readAhead();
        std::optional<ScreenImage> frame = reading.front().takeResult();
        reading.pop_front();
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
        spares->give(std::move(frame->image), ahead);
    }
    if (!writer)
        throw RecorderError::unsupported(QStringLiteral("Unreadable frame"));
    writer->finish();
    return written;
}

} // namespace TimelapseWriter
