#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Decoding of images that come from outside (project files, picture paths in stored styles):
// the size is checked from the header before any pixel is allocated, and files are read
// only when they are regular files of bounded size. Safe on any thread.
namespace BoundedImage {

constexpr int maxSide = 32767;                    // what QPainter can draw into
constexpr qint64 maxPixels = 128LL * 1024 * 1024; // 512 MB as 32-bit pixels
constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

// The first image of the bytes, in Format_ARGB32_Premultiplied; a null image when the bytes
// are no image or the image is larger than the caps.
QImage decode(const QByteArray& bytes);

// False when the bytes are a PNG one of whose chunks claims more bytes than the file holds
// (a decoder would allocate the claimed length). Bytes of other formats pass.
bool pngChunksFit(const QByteArray& bytes);

// The bytes of a regular file of at most maxFileBytes; none for a missing file, a folder, a
// device or pipe (opened without blocking), an unreadable or an oversized file.
std::optional<QByteArray> readRegularFile(const QString& path);

} // namespace BoundedImage
