#pragma once

#include "settings/SettingsPage.h"

#include <QWidget>

// A page's symbol in white on a rounded coloured square: the page's colour as a soft
// vertical gradient (intelligence: violet to cyan), or translucent white on the selected
// sidebar row.
class PageTile : public QWidget {
public:
    PageTile(SettingsPage page, qreal size, bool onAccent, QWidget* parent = nullptr);

    void setPage(SettingsPage page);
    void setOnAccent(bool onAccent);
    SettingsPage page() const { return page_; }

    // Draws the tile into `r` (a square).
    static void paint(QPainter& p, const QRectF& r, SettingsPage page, bool onAccent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SettingsPage page_;
    qreal size_;
    bool onAccent_;
};
