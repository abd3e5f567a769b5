#pragma once

#include <QByteArray>
#include <optional>

// The smallest Exif block that says how many dots per inch an image has (IFD0 with
// XResolution, YResolution and ResolutionUnit), and the reader of that field.
namespace ExifResolution {
// A TIFF-structured block, big-endian, without the "Exif\0\0" prefix.
QByteArray make(double dpi);
// The horizontal resolution in dots per inch of a TIFF-structured Exif block (either byte
// order, ResolutionUnit inch or centimetre). None when absent, damaged or not finite.
std::optional<double> read(const QByteArray& tiff);
} // namespace ExifResolution
