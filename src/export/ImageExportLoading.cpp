// Decoding side of ImageExport: files, clipboard bytes and thumbnails, always within the
// decoding limits, since these images often come from outside.
#include "export/ImageExport.h"

#include "platform/heif/Heif.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cmath>

namespace ImageExport {

namespace {

// Files larger than this are not read whole into memory for the HEIF decoder.
constexpr qint64 kMaxEncodedBytes = qint64(1) << 30;

bool withinLimits(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
           size.height() <= kMaxSide && qint64(size.width()) * size.height() <= kMaxPixels;
}

// A decoded bitmap in a 32-bit format with Qt's default resolution: the resolution lives in
// the scale, and a 144-dpi bitmap would otherwise draw text twice as large.
ScreenImage normalised(QImage image, double scale) {
    if (image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    static const QImage reference(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(reference.dotsPerMeterX());
    image.setDotsPerMeterY(reference.dotsPerMeterY());
    return ScreenImage{image, scale};
}

std::optional<ScreenImage> fromHeif(const QByteArray& bytes) {
    const auto decoded = Heif::decode(bytes, kMaxSide, kMaxPixels);
    if (!decoded)
        return std::nullopt;
    return normalised(decoded->image, scaleForDpi(decoded->dpi.value_or(72)));
}

void limit(QImageReader& reader) {
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
}

std::optional<ScreenImage> read(QIODevice& device) {
    if (Heif::looksLikeHeif(device.peek(64))) {
        if (device.size() > kMaxEncodedBytes)
            return std::nullopt;
        return fromHeif(device.readAll());
    }
    QImageReader reader(&device);
    limit(reader);
    const QSize size = reader.size();
    if (size.isValid() && !withinLimits(size))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || !withinLimits(image.size()))
        return std::nullopt;
    return normalised(image, scaleForDpi(image.dotsPerMeterX() * 0.0254));
}

} // namespace

double scaleForDpi(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 72)
        return 1;
    const double rounded = std::round(dpi / 72);
    return rounded > 1 ? std::min(rounded, 4.0) : 1;
}

std::optional<ScreenImage> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file);
}

std::optional<ScreenImage> load(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

QImage thumbnail(const QString& path, int maxPixel) {
    if (maxPixel <= 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImage image;
    if (Heif::looksLikeHeif(file.peek(64))) {
        if (file.size() > kMaxEncodedBytes)
            return {};
        const auto decoded = Heif::decode(file.readAll(), kMaxSide, kMaxPixels);
        if (!decoded)
            return {};
        image = decoded->image;
    } else {
        QImageReader reader(&file);
        limit(reader);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && !withinLimits(size))
            return {};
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
