#pragma once

#include <QImage>
#include <QWidget>

class StudioPlayer;

// The picture of the Studio's player: the frame due now, fitted to the view and centred,
// on black. It tells the player the size to draw at (its picture in device pixels), so
// the GUI thread only paints. Until the player shows its first frame the view shows the
// placeholder, when it has one (the recording's own frame while the edited movie is being
// built). Made and owned by the window controller; the root view only places it.
class StudioPlayerView : public QWidget {
public:
    explicit StudioPlayerView(StudioPlayer& player, QWidget* parent = nullptr);

    void setPlaceholder(const QImage& image);
    const QImage& placeholder() const { return placeholder_; }

    // Where the frame goes: the canvas fitted into the view, centred.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // `canvas` fitted into the view, centred.
    QRect fitted(QSizeF canvas) const;
    void updateTargetSize();

    StudioPlayer& player_;
    QImage placeholder_;
};
