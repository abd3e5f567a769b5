#pragma once

#include "annotate/document/ImageRedaction.h"
#include "quickaccess/QuickAccessEntry.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QRect>
#include <functional>

class Defaults;
class HistoryStore;
class Navigator;
class QScreen;
class QuickAccessCard;

// Owns the quick-access cards on screen: stacks them upwards from a bottom corner of one
// screen ("overlaySide", "overlayScreen"), slides new cards in from the screen edge and
// dismissed ones out, and remembers the entries of the last ten dismissed cards so the
// newest can come back. The cards open other features' windows through the navigator, write
// changed images back to the library and follow the user defaults they were handed; all
// three must outlive the manager. GUI thread only.
class QuickAccessManager : public QObject {
    Q_OBJECT
public:
    // Redactions draw with `pictures`, whose caches outlive the manager too.
    QuickAccessManager(Navigator& navigator, HistoryStore& history, Defaults& defaults,
                       const BackgroundPictures& pictures, QObject* parent = nullptr);

    Navigator& navigator() const { return navigator_; }
    HistoryStore& history() const { return history_; }
    Defaults& defaults() const { return defaults_; }

    // The services cards call that take a while; tests replace them.
    struct Services {
        std::function<QFuture<ImageRedaction::Result>(const ScreenImage&)> redact;
        std::function<QFuture<QString>(const QString& path, const ScreenImage& image)> smartRename;
    };
    Services services;

    static constexpr int maxRecentlyClosed = 10;
    // Slide-in and slide-out times.
    static constexpr int slideInMs = 250;
    static constexpr int slideOutMs = 200;

    // The cards on screen; index 0 is the bottom of the stack.
    const QList<QuickAccessCard*>& cards() const { return cards_; }
    // Entries of dismissed cards, oldest first.
    const QList<QuickAccessEntry>& recentlyClosed() const { return recentlyClosed_; }
    bool hasRecentlyClosed() const { return !recentlyClosed_.isEmpty(); }

    // Shows a new card for `entry` at the bottom of the stack.
    void present(const QuickAccessEntry& entry);
    // Shows the most recently closed card again, or says "Nothing to restore".
    void restoreRecentlyClosed();
    // Takes a card off the stack and slides it out (-1 left, +1 right); `remember` keeps its
    // entry for restoring. A card no longer on the stack is left alone.
    void dismiss(QuickAccessCard* card, bool remember, int direction);

    // A saved capture was renamed: cards and remembered entries follow the new name.
    void savedFileRenamed(const QString& from, const QString& to);
    // A library item's image was replaced after its card was dismissed: the remembered entry
    // shows the new image, and its saved file no longer matches it.
    void rememberedImageReplaced(const QUuid& historyID, const ScreenImage& image);

    // The screen the stack is shown on; none when the system reports no screen.
    QScreen* targetScreen() const;

    // Whether library item `id`'s file holds its latest image (nothing of it left to write):
    // a card or remembered entry may then let its full image go and read it back when used.
    bool libraryHolds(const std::optional<QUuid>& id) const;
    // The file of library item `id`; empty when the item is gone.
    QString libraryFile(const std::optional<QUuid>& id) const;
    // The image of library item `id` read back from its file, with `scale`; null when the
    // item or its file is gone.
    ScreenImage libraryImage(const std::optional<QUuid>& id, double scale) const;

private:
    void show(const QuickAccessEntry& entry);
    void layout(QuickAccessCard* newCard);
    // A library file was written: cards and remembered entries of that item drop their
    // full image.
    void libraryImageWritten(const QUuid& id);

    Navigator& navigator_;
    HistoryStore& history_;
    Defaults& defaults_;
    BackgroundPictures pictures_;
    QList<QuickAccessCard*> cards_;
    QList<QuickAccessEntry> recentlyClosed_;
};
