#pragma once

#include "quickaccess/QuickAccessEntry.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <optional>

class CardModel;
class Defaults;
class QAbstractAnimation;
class QMimeData;
class QuickAccessCardView;
class QuickAccessManager;
class QuickAccessPanel;

// One capture floating in a corner of the screen: its entry, its panel and view, the
// auto-close timer and every action of its buttons. The manager places, shows and dismisses
// it; a dismissed card deletes itself once its slide-out has finished. GUI thread only.
class QuickAccessCard : public QObject {
    Q_OBJECT
public:
    QuickAccessCard(const QuickAccessEntry& entry, QuickAccessManager* manager);
    ~QuickAccessCard() override;

    // The card's size for an image of `imagePoints`, with the "overlaySize" factor of
    // `defaults`.
    static QSize size(QSizeF imagePoints, const Defaults& defaults);

    // The entry; its image is null once the library's file holds it (see image()).
    const QuickAccessEntry& entry() const { return entry_; }
    // The full image: the one held, else read back from the library's file; null when that
    // is gone too.
    ScreenImage image() const;
    // Lets the full image go when the library's file holds it: an open card keeps only its
    // thumbnail, so captures on cards do not each keep a screen's worth of pixels.
    void releaseImage();
    QSize cardSize() const { return cardSize_; }
    QuickAccessPanel* panel() const { return panel_; }
    QuickAccessCardView* view() const { return view_; }
    CardModel* model() const { return model_; }
    // The frame the panel is placed at (or moving to); whether it is shown there.
    QRect targetFrame() const { return target_; }
    bool isShown() const { return shown_; }
    bool autoClosePending() const { return autoClose_.isActive(); }
    // Taken off the stack and sliding out: its entry is already remembered.
    bool isDismissed() const { return leaving_; }

    // Placement by the manager: the slide-in start, then the target (animated).
    void placeOffscreen(const QRect& start);
    void moveTo(const QRect& target, bool visible);
    // Slides the panel 60 % of its width in `direction` while fading out, then hides it and
    // deletes the card.
    void animateOut(int direction);

    // Actions.
    void copy();
    void save(bool withPanel);
    void annotate();
    void pin();
    void recognizeText();
    void redact();
    void openInStudio();
    void close();
    void hover(bool inside);
    // The drag's data: text/uri-list of the saved file or a drag file; null when none.
    QMimeData* dragData();

    void savedFileRenamed(const QString& from, const QString& to);

private:
    void scheduleAutoClose();
    void finishAction();
    void setImage(const ScreenImage& image);
    // The full image for an action; none (and a message) when it cannot be read back.
    std::optional<ScreenImage> imageForAction() const;
    void prepareDragFile();
    std::optional<QString> existingSavedFile() const;
    void saved(const QString& path, const QString& title);

    QuickAccessEntry entry_;
    QPointer<QuickAccessManager> manager_;
    // The manager's user defaults: sizes, auto-close and saving follow them.
    Defaults& defaults_;
    CardModel* model_;
    QSize cardSize_;
    QuickAccessCardView* view_;
    QuickAccessPanel* panel_;
    QTimer autoClose_;
    std::optional<QString> dragFileURL_;
    // A drag file being made in the background for the current image.
    std::optional<QFuture<std::optional<QString>>> dragFileWork_;
    QPointer<QAbstractAnimation> animation_;
    QRect target_;
    bool shown_ = false;
    bool startsOffscreen_ = false;
    bool loggedShown_ = false;
    bool leaving_ = false;
};
