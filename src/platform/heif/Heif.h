#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// HEIC images through libheif (HEVC via x265 to write, libde265 to read). Resolution
// travels in an Exif block, since HEIF itself has no dots-per-inch field.
namespace Heif {

// True when an HEVC encoder is available.
bool canEncode();

// Encodes `image` at lossy `quality` (0…1) with `dpi` in both directions. None when no
// encoder exists or encoding fails.
std::optional<QByteArray> encode(const QImage& image, double quality, double dpi);

struct Decoded {
    QImage image;
    std::optional<double> dpi; // from the Exif block, when there is one
};

// True when `head` (the first bytes of a file) starts an HEIF/HEIC file.
bool looksLikeHeif(const QByteArray& head);

// Decodes the primary image. None when the bytes are not HEIF, are damaged, or the image is
// wider or taller than `maxSide` or has more than `maxPixels` pixels (checked before any
// pixel memory is taken).
std::optional<Decoded> decode(const QByteArray& bytes, int maxSide, qint64 maxPixels);

} // namespace Heif
