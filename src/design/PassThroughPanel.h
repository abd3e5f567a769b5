#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

// A see-through panel of ours that lies above everything and never takes part in input:
// clicks and the pointer pass through it to whatever is below, it never takes the focus,
// casts no shadow and stays where it is put (outside the window manager). Overlays of
// capture and recording (area borders, click rings, key captions) are built from it.
class PassThroughPanel : public QWidget {
public:
    explicit PassThroughPanel(QWidget* parent = nullptr);

    // Whether the panel can be see-through here (a compositor blends it with the desktop).
    static bool translucent();
    // Shows the panel for what it now draws. Where it cannot be see-through its shape is
    // cut to `drawn` (panel coordinates), and it is hidden while `drawn` is empty, so
    // nothing of its transparent parts covers the desktop; with a compositor it is shown
    // whole.
    void showDrawn(const QRegion& drawn);
    // Where the panel cannot be see-through, pixels its new shape uncovers show `color`
    // from the moment the shape grows, before the panel's next paint reaches them (else
    // they show black for that moment, and a recording can catch it). For panels that
    // paint one solid colour there.
    void fillUncoveredWith(const QColor& color);

private:
    QColor uncoveredFill_;
    QColor appliedFill_; // what the window was last given
};
