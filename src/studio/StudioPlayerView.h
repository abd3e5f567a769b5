#pragma once

#include <QWidget>

class StudioPlayer;

// The picture of the Studio's player: the frame due now, fitted to the view and centred,
// on black. It tells the player the size to draw at (its picture in device pixels), so
// the GUI thread only paints. Made and owned by the window controller; the root view only
// places it.
class StudioPlayerView : public QWidget {
public:
    explicit StudioPlayerView(StudioPlayer& player, QWidget* parent = nullptr);

    // Where the frame goes: the canvas fitted into the view, centred.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void updateTargetSize();

    StudioPlayer& player_;
};
