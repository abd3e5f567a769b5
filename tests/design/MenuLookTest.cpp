// Menus as the application draws them: the status menu, context menus and the menu bar.
#include "AppearanceFixture.h"

#include <QFontInfo>
#include <QMenu>

namespace {

class MenuLookTest : public AppearanceFixture {};

TEST_F(MenuLookTest, DisabledItemsAreDrawnOnceFlatInTheDisabledColour) {
    QMenu menu;
    menu.addAction(QStringLiteral("Capture Area"));
    QAction* disabled = menu.addAction(QStringLiteral("Restore Recently Closed"));
    disabled->setEnabled(false);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const QColor ground = image.pixelColor(menu.actionGeometry(disabled).topLeft() + QPoint(2, 2));
    const QColor text = menu.palette().color(QPalette::Disabled, QPalette::Text);
    int brightest = 0;
    const QRect item = menu.actionGeometry(disabled);
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            brightest = std::max(brightest, image.pixelColor(x, y).lightness());
    // The text is there, in the disabled colour, and nothing lighter: no etched copy.
    EXPECT_GT(brightest, ground.lightness() + 30);
    EXPECT_LE(brightest, text.lightness() + 6)
        << "a light copy of the text shows under it (disabled colour lightness " << text.lightness()
        << ")";
}

TEST_F(MenuLookTest, MenusUseTheInterfaceFont) {
    QMenu menu;
    menu.addAction(QStringLiteral("Capture Area"));
    EXPECT_EQ(QFontInfo(menu.font()).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter"));
}

} // namespace
