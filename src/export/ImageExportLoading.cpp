// Decoding side of ImageExport: files, clipboard bytes and thumbnails, always within the
// decoding limits, since these images often come from outside.
#include "export/ImageExport.h"

#include "platform/heif/Heif.h"
#include "util/BoundedImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace ImageExport {

namespace {

// Files larger than this are not read whole into memory for the HEIF decoder.
constexpr qint64 kMaxEncodedBytes = qint64(1) << 30;
// The longest side a drawing (SVG) is rasterised at.
constexpr int kMaxVectorSide = 4096;

bool withinLimits(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
           size.height() <= kMaxSide && qint64(size.width()) * size.height() <= kMaxPixels;
}

// A decoded bitmap in a 32-bit format with Qt's default resolution: the resolution lives in
// the scale, and a 144-dpi bitmap would otherwise draw text twice as large. None when the
// conversion runs out of memory.
std::optional<ScreenImage> normalised(QImage image, double scale) {
    if (image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    if (image.isNull()) // out of memory while converting
        return std::nullopt;
    static const QImage reference(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(reference.dotsPerMeterX());
    image.setDotsPerMeterY(reference.dotsPerMeterY());
    return ScreenImage{image, scale};
}

std::optional<ScreenImage> fromHeif(const QByteArray& bytes) {
    auto decoded = Heif::decode(bytes, kMaxSide, kMaxPixels);
    if (!decoded)
        return std::nullopt;
    const double scale = scaleForDpi(decoded->dpi.value_or(72));
    // Moved in: a shared image would be copied whole when its resolution is set.
    return normalised(std::move(decoded->image), scale);
}

void limit(QImageReader& reader) {
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
}

bool isVector(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// Prepares a reader for the image its device holds, within the decoding limits: the size the
// header declares is checked before any pixel is allocated, and a drawing (SVG), which has
// no pixels of its own, is rasterised at no more than kMaxVectorSide. False when the image
// may not be decoded.
bool prepare(QImageReader& reader) {
    limit(reader);
    const QSize size = reader.size();
    if (isVector(reader.format())) {
        if (!size.isValid() || size.isEmpty())
            return false;
        if (std::max(size.width(), size.height()) > kMaxVectorSide)
            reader.setScaledSize(size.scaled(kMaxVectorSide, kMaxVectorSide, Qt::KeepAspectRatio)
                                     .expandedTo(QSize(1, 1)));
        return true;
    }
    return !size.isValid() || withinLimits(size);
}

std::optional<ScreenImage> read(const QByteArray& bytes, QImage image = QImage()) {
    if (Heif::looksLikeHeif(bytes.left(64))) {
        if (bytes.size() > kMaxEncodedBytes)
            return std::nullopt;
        return fromHeif(bytes);
    }
    // A chunk that claims more than the file holds would make the decoder allocate it.
    if (!BoundedImage::pngChunksFit(bytes))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!prepare(reader))
        return std::nullopt;
    // The reader decodes into the image's own memory when size and format match.
    if (!reader.read(&image) || !withinLimits(image.size()))
        return std::nullopt;
    const double scale = scaleForDpi(image.dotsPerMeterX() * 0.0254);
    // Moved in: a shared image would be copied whole when its resolution is set.
    return normalised(std::move(image), scale);
}

// At most two outside images are decoded at once; the rest wait their turn, so that a burst
// of large pictures cannot take all memory together. Never destroyed: a decode still running
// at exit is abandoned, not waited for.
QThreadPool& decodePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace

double scaleForDpi(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 72)
        return 1;
    const double rounded = std::round(dpi / 72);
    return rounded > 1 ? std::min(rounded, 4.0) : 1;
}

std::optional<ScreenImage> load(const QString& path) {
    return load(path, QImage());
}

std::optional<ScreenImage> load(const QString& path, QImage spare) {
    // Opened without blocking and read only when it is a regular file of bounded size: a
    // FIFO, a device or a pipe named through /proc must never hang the worker.
    const auto bytes = BoundedImage::readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    return read(*bytes, std::move(spare));
}

std::optional<ScreenImage> load(const QByteArray& bytes) {
    return read(bytes);
}

QFuture<std::optional<ScreenImage>> loadAsync(const QString& path) {
    return QtConcurrent::run(&decodePool(), [path] { return load(path); });
}

QImage thumbnail(const QString& path, int maxPixel) {
    if (maxPixel <= 0)
        return {};
    const auto bytes = BoundedImage::readRegularFile(path);
    if (!bytes || !BoundedImage::pngChunksFit(*bytes))
        return {};
    QImage image;
    if (Heif::looksLikeHeif(bytes->left(64))) {
        const auto decoded = Heif::decode(*bytes, kMaxSide, kMaxPixels);
        if (!decoded)
            return {};
        image = decoded->image;
    } else {
        QBuffer file;
        file.setData(*bytes);
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        if (!prepare(reader))
            return {};
        const QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : reader.size();
        // Let decoders that can (JPEG) decode straight at the smaller size.
        if (size.isValid() && std::max(size.width(), size.height()) > maxPixel)
            reader.setScaledSize(size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
        if (!reader.read(&image))
            return {};
    }
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ImageExport
