#pragma once

#include "quickaccess/CardActions.h"
#include "quickaccess/CardControlsLayout.h"

#include <QAbstractButton>
#include <QList>
#include <QPoint>
#include <QWidget>

class CardButton;
class CardModel;
class ControlAnimation;
class GlassCardButton;
class InfoPill;
class PrimaryButtonStyle;

// The content of one quick-access panel: the capture as a rounded thumbnail with a soft
// shadow, 16 points inside the panel. While the pointer is over the card a dark veil shows
// the card's buttons. Drags, swipes, hover and the context menu go to the card through
// CardActions; the view owns no data of its own.
class QuickAccessCardView : public QWidget {
public:
    QuickAccessCardView(CardModel* model, QSize cardSize, CardActions actions,
                        QWidget* parent = nullptr);

    // The card's rectangle inside the view.
    QRect cardRect() const;
    // The hover buttons, for tests and drivers ("Copy", "Save", "Close", "Pin to screen",
    // "Open in Studio", "Annotate", "Copy text (OCR)", "Redact sensitive info", "Trim and
    // export").
    QAbstractButton* button(const QString& name) const;
    // Where the "Drag anywhere" hint is drawn; null while not hovering or when left out.
    QRect dragHintRect() const;
    // Hovers exactly when the pointer is over the card now: a card that moves under a
    // resting pointer (or away from it) gets no crossing events to tell it.
    void recheckHover();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void setHovering(bool hovering);
    void placeButtons();
    void showControls(bool hovering);
    CardControlsLayout::Parts parts() const;
    static QFont dragHintFont();
    void paintThumbnail(QPainter& p, const QRectF& card);
    void paintBadge(QPainter& p, const QRectF& card);
    void paintPlayGlyph(QPainter& p, const QRectF& card);

    CardModel* model_;
    QSize cardSize_;
    CardActions actions_;
    ControlAnimation* hover_;
    PrimaryButtonStyle* copy_;
    GlassCardButton* save_;
    CardButton* close_;
    CardButton* corner_; // pin, or the Studio for media
    InfoPill* info_;
    QList<CardButton*> bottomRow_;
    QList<QWidget*> hoverControls_;
    CardControlsLayout controls_;
    QList<QWidget*> placed_; // the hover controls the card has room for
    std::optional<QPoint> pressAt_;
    qreal swipeSum_ = 0;
};
