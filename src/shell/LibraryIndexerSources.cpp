#include "shell/LibraryIndexerSources.h"

#include "core/settings/IntelligencePrefs.h"
#include "export/MediaExport.h"
#include "intelligence/AIService.h"
#include "ocr/TextRecognizer.h"
#include "util/BoundedImage.h"

#include <QtConcurrent>

LibraryIndexer::Sources LibraryIndexerSources::application(const Defaults& defaults) {
    LibraryIndexer::Sources s;
    s.image = [](const QString& path) {
        return QtConcurrent::run([path]() -> std::optional<QImage> {
            const std::optional<QByteArray> bytes = BoundedImage::readRegularFile(path);
            const QImage image = bytes ? BoundedImage::decode(*bytes) : QImage();
            if (image.isNull())
                return std::nullopt;
            return image;
        });
    };
    s.poster = [](const QString& path) {
        return MediaExport::poster(path, LibraryIndexer::kPosterMaxPixel);
    };
    // Barcode payloads are not part of an item's searchable text.
    s.recognize = [](const QImage& image) {
        return TextRecognizer::recognize(image).then(
            QtFuture::Launch::Sync, [](const RecognitionResult& result) { return result.text; });
    };
    s.titlesEnabled = [&defaults] {
        return IntelligencePrefs::autoTitles.value(defaults) && AIService::isAvailable();
    };
    s.title = [](const QImage& image, const QString& text) {
        return ImageContext::make(image, text)
            .then(QtFuture::Launch::Sync,
                  [](const ImageContext& context) { return AIService::title(context); })
            .unwrap();
    };
    return s;
}
