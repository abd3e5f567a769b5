#pragma once

#include "core/Prefs.h"
#include "core/ScreenImage.h"

#include <QString>
#include <optional>

// The files an editor window reads and writes besides its project: which image format plain
// Save keeps for an opened file, and the write itself. The write functions are synchronous
// and meant for a worker thread.
namespace AnnotateWindowFiles {

// The format an opened image file is saved back in, by its extension in any letter case:
// "png"; "jpg", "jpeg" or "jpe"; "heic" or "heif". None for a format the editor cannot
// write, which must then be saved under another name rather than overwritten with other
// bytes.
std::optional<ImageFormat> formatForSavedFile(const QString& path);

// Encodes the image (quality 0.9 for JPEG and HEIC) and writes it atomically over `path`.
// Throws AnnotateError::imageNotEncodable() when encoding fails and UserError when the
// write fails.
void writeImage(const ScreenImage& image, const QString& path, ImageFormat format);

} // namespace AnnotateWindowFiles
