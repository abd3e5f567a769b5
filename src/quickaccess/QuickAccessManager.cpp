#include "quickaccess/QuickAccessManager.h"

#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/settings/QuickAccessPrefs.h"
#include "design/HUD.h"
#include "intelligence/IntelligenceActions.h"
#include "quickaccess/QuickAccessCard.h"
#include "quickaccess/QuickAccessLayout.h"

#include <QGuiApplication>
#include <QScreen>

QuickAccessManager::QuickAccessManager(Navigator& navigator, HistoryStore& history,
                                       Defaults& defaults, const BackgroundPictures& pictures,
                                       QObject* parent)
    : QObject(parent)
    , navigator_(navigator)
    , history_(history)
    , defaults_(defaults)
    , pictures_(pictures) {}

void QuickAccessManager::present(const QuickAccessEntry& entry) {
    show(entry);
}

void QuickAccessManager::show(const QuickAccessEntry& entry) {
    auto* card = new QuickAccessCard(entry, this);
    cards_.prepend(card);
    layout(card);
}

void QuickAccessManager::restoreRecentlyClosed() {
    if (recentlyClosed_.isEmpty()) {
        HUD::show(QStringLiteral("Nothing to restore"), QString(), QStringLiteral("tray"), 1.6);
        return;
    }
    show(recentlyClosed_.takeLast());
}

void QuickAccessManager::dismiss(QuickAccessCard* card, bool remember, int direction) {
    if (!cards_.removeOne(card))
        return;
    if (remember) {
        if (recentlyClosed_.size() >= maxRecentlyClosed)
            recentlyClosed_.removeFirst();
        recentlyClosed_.append(card->entry());
    }
    card->animateOut(direction);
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
            entry.image = image;
            entry.savedURL.reset();
        }
}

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
    const QList<QuickAccessLayout::Slot> slots = QuickAccessLayout::place(sizes, workArea, side);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        QuickAccessCard* card = cards_[i];
        const QuickAccessLayout::Slot& slot = slots[i];
        if (card == newCard)
            card->placeOffscreen(QuickAccessLayout::offscreenStart(slot.frame, workArea, side));
        card->moveTo(slot.frame, slot.visible);
    }
}
