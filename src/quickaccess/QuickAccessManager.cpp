/*
 * Keeps two lists, the cards on screen and the entries of dismissed ones, and moves captures
 * between them. Showing or dismissing a card changes the lists first and then runs layout, which
 * computes every frame again from the current screen and settings. To save memory, full images are
 * dropped once the library file holds them, and a restore reads them back from that file.
 */
#include "quickaccess/QuickAccessManager.h"

#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/settings/QuickAccessPrefs.h"
#include "design/HUD.h"
#include "history/HistoryStore.h"
#include "intelligence/IntelligenceActions.h"
#include "quickaccess/QuickAccessCard.h"
#include "quickaccess/QuickAccessLayout.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

QuickAccessManager::QuickAccessManager(Navigator& navigator, HistoryStore& history,
                                       Defaults& defaults, const BackgroundPictures& pictures,
                                       QObject* parent)
    : QObject(parent)
    , navigator_(navigator)
    , history_(history)
    , defaults_(defaults)
    , pictures_(pictures) {
    // With this as the context object, Qt drops the connection when the manager is destroyed.
    connect(&history_, &HistoryStore::imageWritten, this,
            [this](const QUuid& id) { libraryImageWritten(id); });
}

bool QuickAccessManager::libraryHolds(const std::optional<QUuid>& id) const {
    // While a write is pending the file may still hold an older image, so a picture let go now
    // could come back outdated.
    if (!id || history_.isWritePending(*id))
        return false;
    const auto item = history_.item(*id);
    return item && QFileInfo(history_.filePath(*item)).isFile();
}

QString QuickAccessManager::libraryFile(const std::optional<QUuid>& id) const {
    const auto item = id ? history_.item(*id) : std::nullopt;
    return item ? history_.filePath(*item) : QString();
}

ScreenImage QuickAccessManager::libraryImage(const std::optional<QUuid>& id, double scale) const {
    const QString file = libraryFile(id);
    if (file.isEmpty())
        return {QImage(), scale};
    QImageReader reader(file);
    QImage image = reader.read();
    // Opaque images in other formats, such as grayscale or indexed ones, are brought to RGB32. A
    // null image skips this and is returned as null.
    if (!image.isNull() && image.format() != QImage::Format_RGB32 && !image.hasAlphaChannel())
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    // The pixel ratio stays 1 because the scale travels beside the image in ScreenImage.
    image.setDevicePixelRatio(1);
    return {image, scale};
}

void QuickAccessManager::libraryImageWritten(const QUuid& id) {
    // Another write may already be queued for the item; the images then stay in memory until a
    // later signal finds the file current.
    if (!libraryHolds(id))
        return;
    for (QuickAccessCard* card : std::as_const(cards_))
        if (card->entry().historyID == id)
            card->releaseImage();
    // Recordings keep their poster, since restoring reads an image back only for entries without
    // media. Only the pixels go: the scale stays in the entry and is needed for reading back.
    for (QuickAccessEntry& entry : recentlyClosed_)
        if (entry.historyID == id && !entry.media)
            entry.image.image = QImage();
}

void QuickAccessManager::present(const QuickAccessEntry& entry) {
    show(entry);
}

void QuickAccessManager::show(const QuickAccessEntry& entry) {
    auto* card = new QuickAccessCard(entry, this);
    // Index 0 is the bottom slot, so the new card pushes the others up. It must be in the list
    // before layout runs, or it would get no frame.
    cards_.prepend(card);
    layout(card);
}

void QuickAccessManager::restoreRecentlyClosed() {
    if (recentlyClosed_.isEmpty()) {
        HUD::show(QStringLiteral("Nothing to restore"), QString(), QStringLiteral("tray"), 1.6);
        return;
    }
    while (!recentlyClosed_.isEmpty()) {
        // The entry leaves the list even if its image can't be read back. The loop then tries the
        // next older one, so a deleted library item doesn't block the rest.
        QuickAccessEntry entry = recentlyClosed_.takeLast();
        // A remembered capture keeps only its library item: read the image back.
        if (entry.image.isNull() && !entry.media)
            entry.image = libraryImage(entry.historyID, entry.image.scale);
        if (!entry.image.isNull() || entry.media) {
            show(entry);
            return;
        }
    }
    HUD::show(QStringLiteral("Nothing to restore"), QString(), QStringLiteral("tray"), 1.6);
}

void QuickAccessManager::dismiss(QuickAccessCard* card, bool remember, int direction) {
    // A second dismissal of the same card stops here, so its entry is remembered once and it
    // slides out once.
    if (!cards_.removeOne(card))
        return;
    if (remember) {
        // At ten entries the oldest goes before the new one is added, so the list never exceeds
        // the limit.
        if (recentlyClosed_.size() >= maxRecentlyClosed)
            recentlyClosed_.removeFirst();
        recentlyClosed_.append(card->entry());
    }
    card->animateOut(direction);
    // The card is already off the list, so the remaining ones close the gap; null means that none
    // starts offscreen.
    layout(nullptr);
}

void QuickAccessManager::savedFileRenamed(const QString& from, const QString& to) {
    for (QuickAccessCard* card : std::as_const(cards_))
        card->savedFileRenamed(from, to);
    for (QuickAccessEntry& entry : recentlyClosed_)
        if (entry.savedURL == from)
            entry.savedURL = to;
}

void QuickAccessManager::rememberedImageReplaced(const QUuid& historyID, const ScreenImage& image) {
    for (QuickAccessEntry& entry : recentlyClosed_)
        if (entry.historyID == historyID) {
            // The new image is held in full until libraryImageWritten finds it in the library
            // file.
            entry.image = image;
            entry.savedURL.reset();
        }
}

// Evaluated at each layout, so unless the setting is "main", the whole stack can move to another
// screen when a card is added or dismissed.
QScreen* QuickAccessManager::targetScreen() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    if (QuickAccessPrefs::overlayScreen.value(defaults_) == "main")
        return screens.first();
    if (QScreen* screen = ScreenGeometry::screenWithMouse())
        return screen;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen;
    return screens.first();
}

void QuickAccessManager::layout(QuickAccessCard* newCard) {
    QScreen* screen = targetScreen();
    if (!screen || cards_.isEmpty())
        return; // without a screen the cards wait in the stack for the next layout
    const QRect workArea = screen->availableGeometry();
    const OverlaySide side = Prefs::overlaySide(defaults_);
    QList<QSize> sizes;
    for (QuickAccessCard* card : std::as_const(cards_))
        sizes.append(QuickAccessLayout::panelSize(card->cardSize()));
    // One slot comes back per size in the same order, so slots[i] belongs to cards_[i].
    const QList<QuickAccessLayout::Slot> slots = QuickAccessLayout::place(sizes, workArea, side);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        QuickAccessCard* card = cards_[i];
        const QuickAccessLayout::Slot& slot = slots[i];
        // The start position must be set before moveTo, so that the new card slides in from the
        // edge. The others move from where they are.
        if (card == newCard)
            card->placeOffscreen(QuickAccessLayout::offscreenStart(slot.frame, workArea, side));
        card->moveTo(slot.frame, slot.visible);
    }
}
