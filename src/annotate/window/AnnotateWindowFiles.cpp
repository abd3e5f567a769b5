/*
 * Picks the format an opened file can be written back in, and encodes a picture wholly in memory
 * before its file is touched, so a failed encoding leaves the old file as it was.
 */
#include "annotate/window/AnnotateWindowFiles.h"

#include "annotate/document/AnnotateError.h"
#include "export/ImageExport.h"
#include "util/FileUtil.h"

#include <QFileInfo>

namespace AnnotateWindowFiles {

std::optional<ImageFormat> formatForSavedFile(const QString& path) {
    // Only the last suffix counts, so "shot.v2.PNG" gives "png"; a name without one falls through
    // to none.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"png")
        return ImageFormat::png;
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe")
        return ImageFormat::jpeg;
    if (ext == u"heic" || ext == u"heif")
        return ImageFormat::heic;
    return std::nullopt;
}

void writeImage(const ScreenImage& image, const QString& path, ImageFormat format) {
    const auto bytes = ImageExport::data(image, format, ImageExport::kQuality);
    if (!bytes || bytes->isEmpty())
        throw AnnotateError::imageNotEncodable();
    QString error;
    if (!FileUtil::writeAtomically(path, *bytes, &error))
        throw UserError(error.isEmpty() ? QStringLiteral("Could not write the file") : error);
}

} // namespace AnnotateWindowFiles
