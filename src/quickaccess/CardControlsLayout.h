#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the hover controls of a quick-access card go. A card is 84 to 150 points high and
// 150 to 220 wide at size factor 1, and the size factor runs from 0.7 to 1.5: the full set
// (Copy and Save in a centred column, close / size pill / pin along the top, the small
// buttons and "Drag anywhere" along the bottom) fits only the taller cards. Smaller cards
// get the first of a few arrangements, from the full one down, that fits without overlap:
// Copy and Save side by side; Copy and Save between the corner buttons; one row; two rows
// (Copy, then close and Save) on the narrowest cards. What does
// not fit is left out, least useful first: the "Drag anywhere" hint, the size pill, the small
// buttons, the pin. Copy, Save and Close are always there.
struct CardControlsLayout {
    // What the card holds, measured by the card view.
    struct Parts {
        int bottomButtons = 3; // square buttons of the bottom row: 3 for an image, 1 for media
        QSize info;            // the size pill
        int dragHintWidth = 0; // the "Drag anywhere" text
        int copyMinWidth = 0;  // the narrowest Copy button whose text still shows whole
        int saveMinWidth = 0;  // the same for Save
    };

    // Null rectangles are controls left out.
    QRect copy, save, close, corner, info, dragHint;
    QList<QRect> bottomRow;

    // The controls of a card occupying `card` (in the view's coordinates).
    static CardControlsLayout place(const QRect& card, const Parts& parts);

    // Every placed rectangle, for checks.
    QList<QRect> placed() const;

    static constexpr int inset = 8;         // from the card's edge
    static constexpr int cornerSide = 24;   // close, pin, Studio
    static constexpr int squareSide = 28;   // annotate, text, redact, trim
    static constexpr int mainHeight = 30;   // Copy and Save
    static constexpr int mainWidth = 112;   // Copy and Save at most
    static constexpr int columnSpacing = 8; // between Copy and Save
    static constexpr int rowSpacing = 6;    // between neighbours in a row
    static constexpr int bandGap = 4;       // at least between the rows of controls
};
