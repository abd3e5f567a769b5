// The self-timer's countdown window.
#include "capture/selection/CountdownView.h"

#include <gtest/gtest.h>

// The mask must be non-empty before anything else is checked, because an empty region contains no
// point and the negative checks below would then pass without meaning.
TEST(CountdownWindow, WithoutACompositorTheWindowIsCutToItsRoundedSquare) {
    CountdownView view(3, false);
    const QRegion shape = view.mask();
    ASSERT_FALSE(shape.isEmpty()) << "the window keeps its square dark corners";
    const QRectF glass = CountdownView::glassRect();
    EXPECT_TRUE(shape.contains(glass.center().toPoint()));
    EXPECT_TRUE(shape.contains(QPoint(int(glass.center().x()), int(glass.top()) + 1)));
    EXPECT_TRUE(shape.contains(QPoint(int(glass.left()) + 1, int(glass.center().y()))));
    // Neither the shadow's clear margin nor the rounded corners belong to the window.
    EXPECT_FALSE(shape.contains(QPoint(4, 4)));
    EXPECT_FALSE(shape.contains(QPoint(view.width() - 5, int(glass.center().y()))));
    for (const QPointF corner :
         {glass.topLeft(), glass.topRight(), glass.bottomLeft(), glass.bottomRight()}) {
        // Scaling the way to the centre by 3/width moves 1.5 pixels in from the side, still within
        // the square's bounds but outside its rounded corner.
        const QPointF inward = (glass.center() - corner) * (3.0 / glass.width());
        EXPECT_FALSE(shape.contains((corner + inward).toPoint()))
            << corner.x() << "," << corner.y();
    }

    // For a widget an empty mask means no clipping at all, so the window stays a full rectangle.
    CountdownView blended(3, true);
    EXPECT_TRUE(blended.mask().isEmpty()) << "a compositor blends the corners itself";
}
