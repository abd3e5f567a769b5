#include "annotate/canvas/AnnotateCanvasDrop.h"

#include "annotate/document/AnnotateDocument.h"
#include "util/BoundedImage.h"

#include <QFuture>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

// What a drop carries besides files, copied out of the data before it goes away.
struct Payload {
    QList<QByteArray> encoded; // image/* data, decoded within the caps
    QImage inProcess;          // an image handed over inside this process, already decoded
};

struct Loaded {
    QList<std::pair<int, ScreenImage>> files; // index among the image files, image
    std::optional<ScreenImage> fallback;
};

bool isImageType(const QMimeType& type) {
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString& a) { return a.startsWith(QLatin1String("image/")); });
}

QStringList localFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
    return paths;
}

Payload payloadOf(const QMimeData* mime) {
    Payload payload;
    for (const QString& format : mime->formats())
        if (format.startsWith(QLatin1String("image/")))
            payload.encoded.append(mime->data(format));
    // Only an image that never was bytes: data from outside always offers image/* formats,
    // and Qt would decode those without a cap.
    if (payload.encoded.isEmpty() && mime->hasImage())
        payload.inProcess = qvariant_cast<QImage>(mime->imageData());
    return payload;
}

// The bitmap with Qt's default resolution and the scale its own resolution stood for.
ScreenImage screenImage(QImage image) {
    const double dpi = image.dotsPerMeterX() * 0.0254;
    const double scale = std::isfinite(dpi) && dpi > 0 ? std::max(1.0, std::round(dpi / 72)) : 1;
    static const QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(reference.dotsPerMeterX());
    image.setDotsPerMeterY(reference.dotsPerMeterY());
    return ScreenImage{image, std::min(scale, 4.0)};
}

std::optional<ScreenImage> decodeBytes(const QByteArray& bytes) {
    const QImage image = BoundedImage::decode(bytes);
    if (image.isNull())
        return std::nullopt;
    return screenImage(image);
}

std::optional<ScreenImage> decodePayload(const Payload& payload) {
    for (const QByteArray& bytes : payload.encoded)
        if (auto image = decodeBytes(bytes))
            return image;
    const QImage& image = payload.inProcess;
    if (image.isNull() || image.width() > BoundedImage::maxSide ||
        image.height() > BoundedImage::maxSide ||
        qint64(image.width()) * image.height() > BoundedImage::maxPixels)
        return std::nullopt;
    return screenImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Runs on a worker: reads and decodes the image files, and the data's own image when no
// file gave one.
Loaded load(const QStringList& paths, const Payload& payload) {
    Loaded loaded;
    const QMimeDatabase types;
    int index = 0;
    for (const QString& path : paths) {
        if (!isImageType(types.mimeTypeForFile(path)))
            continue;
        if (const auto bytes = BoundedImage::readRegularFile(path))
            if (auto image = decodeBytes(*bytes))
                loaded.files.append({index, *image});
        ++index;
    }
    if (loaded.files.isEmpty())
        loaded.fallback = decodePayload(payload);
    return loaded;
}

} // namespace

AnnotateCanvasDrop::AnnotateCanvasDrop(AnnotateDocument& doc, QObject* parent)
    : QObject(parent)
    , doc_(&doc) {}

bool AnnotateCanvasDrop::offersImage(const QMimeData* mime) {
    if (!mime)
        return false;
    const QMimeDatabase types;
    for (const QString& path : localFiles(mime))
        if (isImageType(types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)))
            return true;
    // Formats only: fetching the data of a drag in progress would transfer it.
    const QStringList formats = mime->formats();
    return mime->hasImage() ||
           std::any_of(formats.begin(), formats.end(), [](const QString& format) {
               return format.startsWith(QLatin1String("image/"));
           });
}

std::optional<ScreenImage> AnnotateCanvasDrop::image(const QMimeData* mime) {
    if (!mime)
        return std::nullopt;
    return decodePayload(payloadOf(mime));
}

bool AnnotateCanvasDrop::drop(const QMimeData* mime, QPointF d) {
    if (!offersImage(mime))
        return false;
    const QStringList paths = localFiles(mime);
    const Payload payload = payloadOf(mime);
    QtConcurrent::run([paths, payload] {
        return load(paths, payload);
    }).then(this, [this, d](const Loaded& loaded) {
        int added = 0;
        if (doc_) {
            for (const auto& [index, image] : loaded.files)
                if (doc_->addImageLayer(image, d + QPointF(spacing, spacing) * index))
                    ++added;
            if (added == 0 && loaded.fallback && doc_->addImageLayer(*loaded.fallback, d))
                added = 1;
        }
        Q_EMIT dropFinished(added);
    });
    return true;
}
