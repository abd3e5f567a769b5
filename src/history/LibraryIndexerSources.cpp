/*
 * Fills in the callbacks the indexer reads with: pictures are decoded on a thread pool thread, and
 * title requests go straight to the AI service.
 */
#include "history/LibraryIndexer.h"

#include "app/Defaults.h"
#include "intelligence/AIService.h"

#include <QImageReader>
#include <QtConcurrent>

// The indexer's readers in the application.
LibraryIndexer::Sources LibraryIndexer::defaultSources() {
    Sources s;
    s.image = [](const QString& path) {
        // The path is captured by value because the task can outlive the caller's reference.
        return QtConcurrent::run([path]() -> std::optional<QImage> {
            QImage image(path);
            if (image.isNull())
                return std::nullopt;
            return image;
        });
    };
    s.titlesEnabled = [] {
        // Asked again for each item, so a changed setting counts from the next title on.
        return Defaults::shared().boolValue("aiAutoTitles") && AIService::isAvailable();
    };
    s.title = [](const QImage& image, const QString& text) {
        return AIService::title(image, text);
    };
    return s;
}
