#include "util/BoundedImage.h"

#include "util/FileUtil.h"

#include <QBuffer>
#include <QImageReader>

namespace BoundedImage {

bool pngChunksFit(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return true;
    // Length, type, data, CRC: every chunk must lie inside the file, up to IEND.
    qsizetype at = signature.size();
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
        const quint64 length =
            (quint64(p[0]) << 24) | (quint64(p[1]) << 16) | (quint64(p[2]) << 8) | quint64(p[3]);
        if (length > 0x7fffffffu || quint64(at) + 12 + length > quint64(bytes.size()))
            return false;
        if (bytes.mid(at + 4, 4) == "IEND")
            return true;
        at += qsizetype(12 + length);
    }
    return true; // no IEND: left to the decoder
}

QImage decode(const QByteArray& bytes) {
    if (!pngChunksFit(bytes))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide ||
        qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Also bounds decoders whose header size is not the allocation size.
    reader.setAllocationLimit(int(maxPixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QByteArray> readRegularFile(const QString& path) {
    return FileUtil::readRegularFile(path, maxFileBytes);
}

} // namespace BoundedImage
