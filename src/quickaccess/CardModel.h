#pragma once

#include "quickaccess/QuickAccessEntry.h"

#include <QImage>
#include <QObject>
#include <optional>

// What a card view draws: the thumbnail, whether the pointer is over the card, the media
// badge and the info text. Badge and media-ness are fixed when the card is built; the image,
// the hover state and the info (the pixel size follows an editor's crop) change later.
class CardModel : public QObject {
    Q_OBJECT
public:
    CardModel(const ScreenImage& image, std::optional<QString> badge, bool isMedia,
              const QString& info, QObject* parent = nullptr);

    // The badge of a media entry: "GIF  " for a GIF, then the duration ("0:12"); none for
    // an image.
    static std::optional<QString> badgeFor(const std::optional<MediaAttachment>& media);
    // "1920 × 1080" for an image; the media file's size for media.
    static QString infoFor(const QuickAccessEntry& entry);

    const ScreenImage& image() const { return image_; }
    bool hovering() const { return hovering_; }
    const std::optional<QString>& badge() const { return badge_; }
    bool isMedia() const { return isMedia_; }
    const QString& info() const { return info_; }

    void setImage(const ScreenImage& image);
    void setHovering(bool hovering);
    void setInfo(const QString& info);

Q_SIGNALS:
    void imageChanged();
    void hoveringChanged();
    void infoChanged();

private:
    ScreenImage image_;
    bool hovering_ = false;
    std::optional<QString> badge_;
    bool isMedia_;
    QString info_;
};
