/*
 * Supplies the library indexer with asynchronous readers for images, posters, text and titles. The
 * engines come from a `tools` callback, asked at each use; one overload takes the caller's
 * callback, the other makes engines of its own and passes them through the first.
 */
#include "shell/LibraryIndexerSources.h"

#include "core/settings/IntelligencePrefs.h"
#include "export/MediaExport.h"
#include "intelligence/AIService.h"
#include "ocr/TextRecognizer.h"
#include "platform/ai/LanguageModel.h"
#include "platform/ocr/BarcodeReader.h"
#include "util/BoundedImage.h"

#include <QMutex>
#include <QtConcurrent>

namespace LibraryIndexerSources {

LibraryIndexer::Sources application(const Defaults& defaults,
                                    std::function<IntelligenceActions::Tools()> tools) {
    LibraryIndexer::Sources s;
    s.image = [](const QString& path) {
        return QtConcurrent::run([path]() -> std::optional<QImage> {
            const std::optional<QByteArray> bytes = BoundedImage::readRegularFile(path);
            const QImage image = bytes ? BoundedImage::decode(*bytes) : QImage();
            // An unreadable file and one that does not decode both end as a null image here, so
            // the indexer sees one kind of failure.
            if (image.isNull())
                return std::nullopt;
            return image;
        });
    };
    s.poster = [](const QString& path) {
        return MediaExport::poster(path, LibraryIndexer::kPosterMaxPixel);
    };
    // Barcode payloads are not part of an item's searchable text.
    s.recognize = [tools](const QImage& image) {
        const IntelligenceActions::Tools with = tools();
        // The continuations hold `tools`, and so what it hands out, until they have run.
        return TextRecognizer::recognize(image, with.text, with.codes)
            .then(QtFuture::Launch::Sync,
                  [tools](const RecognitionResult& result) { return result.text; });
    };
    s.titlesEnabled = [&defaults, tools] {
        // The setting is tested first: while it is off, tools() is not called and makes no engine.
        return IntelligencePrefs::autoTitles.value(defaults) && tools().ai.isAvailable();
    };
    s.title = [tools](const QImage& image, const QString& text) {
        const IntelligenceActions::Tools with = tools();
        // title() returns a future of its own, which unwrap() flattens. A Sync continuation may
        // run on the thread that finished the context, so tools() can be called off the caller's
        // thread.
        return ImageContext::make(image, text, with.text, with.codes)
            .then(QtFuture::Launch::Sync,
                  [tools](const ImageContext& context) { return tools().ai.title(context); })
            .unwrap();
    };
    return s;
}

LibraryIndexer::Sources application(const Defaults& defaults) {
    // Made on first use and kept while any of the readers is.
    struct Own {
        QMutex mutex;
        std::unique_ptr<TextEngine> text;
        std::unique_ptr<BarcodeReader> codes;
        std::unique_ptr<LanguageModel> model;
    };
    auto own = std::make_shared<Own>();
    return application(defaults, [own, &defaults] {
        // Guards the making of the engines, not their use; it is released on return. All three are
        // made in one locked block, so testing `text` stands for them all.
        const QMutexLocker lock(&own->mutex);
        if (!own->text) {
            own->text = TextEngine::create();
            own->codes = BarcodeReader::create();
            own->model = LanguageModel::create();
        }
        return IntelligenceActions::Tools{AIService::Model{*own->model, defaults}, *own->text,
                                          *own->codes};
    });
}

} // namespace LibraryIndexerSources
