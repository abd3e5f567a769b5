/*
 * Keeps what a card view paints and emits a signal when the image, the hover state or the info
 * changes. The static helpers turn an entry into its badge and info strings, and the info is
 * worked out again when the card gets a new image.
 */
#include "quickaccess/CardModel.h"

#include "export/MediaExport.h"

CardModel::CardModel(const ScreenImage& image, std::optional<QString> badge, bool isMedia,
                     const QString& info, QObject* parent)
    : QObject(parent)
    , image_(image)
    , badge_(std::move(badge))
    , isMedia_(isMedia)
    , info_(info) {}

std::optional<QString> CardModel::badgeFor(const std::optional<MediaAttachment>& media) {
    if (!media)
        return std::nullopt;
    return (media->isGIF ? QStringLiteral("GIF  ") : QString()) +
           MediaExport::durationString(media->duration);
}

QString CardModel::infoFor(const QuickAccessEntry& entry) {
    if (entry.media)
        return MediaExport::fileSizeString(entry.media->fileURL);
    return QStringLiteral("%1 \u00D7 %2")
        .arg(entry.image.image.width())
        .arg(entry.image.image.height());
}

void CardModel::setImage(const ScreenImage& image) {
    // The image is stored and announced without a comparison, unlike the two setters below, which
    // skip an equal value.
    image_ = image;
    Q_EMIT imageChanged();
}

void CardModel::setHovering(bool hovering) {
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    Q_EMIT hoveringChanged();
}

void CardModel::setInfo(const QString& info) {
    if (info_ == info)
        return;
    info_ = info;
    Q_EMIT infoChanged();
}
