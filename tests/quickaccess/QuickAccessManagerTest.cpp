/*
 * Drives a real manager with real panels and checks the stack as cards arrive, move, close and
 * come back. Each test presents entries through the fixture, lets the event loop run until the
 * shown panels rest in their target frames, and then compares panels, models, log lines and the
 * list of closed entries. The manager lists cards newest first, so index 0 is the bottom of the
 * stack, while closed entries are listed oldest first. The fixture empties both lists around every
 * test, which is what lets the tests count from zero.
 */
#include "QuickAccessFixture.h"

#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCardView.h"
#include "quickaccess/QuickAccessLayout.h"

#include <QCursor>
#include <QScreen>
#include <QTest>

namespace {
// Initialised with the file's globals, so that logging is already on when the fixture notes where
// its log starts.
const bool logOn = TestLogLines::enable();

class QuickAccessManagerTest : public QuickAccessFixture {};

TEST_F(QuickAccessManagerTest, NewCardsGoToTheBottomAndTheOthersMoveUp) {
    defaults.setString("overlaySide", "right");
    QuickAccessCard* first = present({image(1920, 1080), {}, {}, {}});
    // The newcomer starts just off the right edge, transparent.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QuickAccessCard* second = present({image(1600, 1200), {}, {}, {}});
    // No event loop has run since present(), so the slide has not moved the panel yet; waiting
    // before this check would break it.
    EXPECT_EQ(second->panel()->geometry().x(), area.x() + area.width());
    ASSERT_TRUE(settled());

    ASSERT_EQ(manager().cards(), (QList<QuickAccessCard*>{second, first}));
    EXPECT_EQ(second->cardSize(), QSize(200, 150));
    // The panels are the cards plus 32 each way, newest first: 200 × 150 gives 232 × 182 and 220 ×
    // 124 gives 252 × 156.
    const auto slots =
        QuickAccessLayout::place({QSize(232, 182), QSize(252, 156)}, area, OverlaySide::right);
    EXPECT_EQ(second->panel()->geometry(), slots[0].frame);
    EXPECT_EQ(first->panel()->geometry(), slots[1].frame);
    EXPECT_TRUE(second->panel()->isVisible());

    const auto shown = logged("card-shown");
    ASSERT_EQ(shown.size(), 2);
    // Log lines come in the order of presenting, so index 1 is the second card; its x is the final
    // slot and not the start off the edge.
    EXPECT_EQ(shown[1].value("x").toInt(), slots[0].frame.x());
    EXPECT_EQ(shown[1].value("height").toInt(), 182);
}

// A card pushed up by a newcomer leaves the resting pointer behind: it drops its hover
// look, and the newcomer that came to rest under the pointer takes it.
TEST_F(QuickAccessManagerTest, AMovedCardHoversOnlyWhereItComesToRest) {
    QuickAccessCard* first = present({image(400, 300), {}, {}, {}});
    ASSERT_TRUE(settled());
    QuickAccessCardView* view = first->view();
    // The real pointer is placed as well as the event sent, because it has to stay there while the
    // cards move under it.
    QCursor::setPos(view->mapToGlobal(view->cardRect().center()));
    QTest::mouseMove(view, view->cardRect().center());
    ASSERT_TRUE(first->model()->hovering());
    ASSERT_TRUE(view->button("Copy")->isVisible());

    // Same image size as the first card, so the newcomer comes to rest exactly where the first one
    // was.
    QuickAccessCard* second = present({image(400, 300), {}, {}, {}});
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first->model()->hovering(); }, 2000));
    EXPECT_FALSE(view->button("Copy")->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->model()->hovering(); }, 2000));
}

TEST_F(QuickAccessManagerTest, DismissingTheMiddleCardLetsTheTopOneDown) {
    QuickAccessCard* top = present({image(800, 800), {}, {}, {}});
    QuickAccessCard* middle = present({image(800, 800), {}, {}, {}});
    QuickAccessCard* bottom = present({image(800, 800), {}, {}, {}});
    ASSERT_TRUE(settled());
    const QRect middlePlace = middle->panel()->geometry();
    const QRect leaving = middlePlace;

    // Turns null when the card object is destroyed, which happens only after the slide out; the
    // card leaves cards() at once.
    QPointer<QuickAccessCard> gone(middle);
    middle->close();
    EXPECT_EQ(manager().cards(), (QList<QuickAccessCard*>{bottom, top}));
    ASSERT_TRUE(settled());
    // Holds because the three cards are equally large; with mixed sizes the top card would land at
    // another y.
    EXPECT_EQ(top->panel()->geometry(), middlePlace);
    // The dismissed card slid out and was removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));
    const auto closed = logged("card-closed");
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].value("x").toInt(), leaving.x());
    ASSERT_EQ(manager().recentlyClosed().size(), 1);

    // Dismissing it again does nothing.
    manager().dismiss(middle, true, -1);
    EXPECT_EQ(manager().recentlyClosed().size(), 1);
}

TEST_F(QuickAccessManagerTest, ElevenDismissalsKeepTenAndRestoreNewestFirst) {
    for (int i = 1; i <= 11; ++i)
        present({image(100 + i, 100), {}, {}, {}});
    while (!manager().cards().isEmpty())
        manager().cards().last()->close(); // oldest first: width 101 leaves first
    // Widths 101 to 111 were closed in that order, so the limit of ten pushes out 101 and leaves
    // 102 to 111.
    ASSERT_EQ(manager().recentlyClosed().size(), 10);
    EXPECT_EQ(manager().recentlyClosed().first().image.image.width(), 102)
        << "the first dismissed entry is gone";

    // One call more than there are entries: the eleventh finds the list empty and must only show a
    // message.
    for (int i = 0; i < 11; ++i)
        manager().restoreRecentlyClosed();
    ASSERT_EQ(manager().cards().size(), 10);
    EXPECT_EQ(manager().cards().last()->entry().image.image.width(), 111)
        << "the first restore brings back the last dismissed card";
    EXPECT_EQ(manager().cards().first()->entry().image.image.width(), 102);
    EXPECT_FALSE(manager().hasRecentlyClosed());
    EXPECT_EQ(hudTitles().value(hudTitles().size() - 1), "Nothing to restore");
}

TEST_F(QuickAccessManagerTest, CardsPastTheTopAreHiddenUntilLowerOnesLeave) {
    // 182-point panels, 4 apart, from 8 above the bottom: the rest of the stack waits.
    const int height = QGuiApplication::primaryScreen()->availableGeometry().height();
    // n panels need 186n − 4 points and height − 8 are there, so a height of 600 gives 596 / 186 =
    // 3.
    const int fit = (height - 8 + 4) / 186;
    ASSERT_LT(fit, 6);
    for (int i = 0; i < 6; ++i)
        present({image(500, 500), {}, {}, {}});
    ASSERT_TRUE(settled());
    const auto cards = manager().cards();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cards[i]->panel()->isVisible(), i < fit)
            << i << ": an invisible card must not catch clicks";

    // The copied list keeps its old indexes: with the bottom card gone, cards[fit] drops into the
    // highest slot that fits.
    cards[0]->close();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(cards[fit]->panel()->isVisible());
    if (fit + 1 < 6)
        EXPECT_FALSE(cards[fit + 1]->panel()->isVisible());
}

TEST_F(QuickAccessManagerTest, RenamedSaveIsFollowedByCardsAndRememberedEntries) {
    QuickAccessCard* card = present({image(40, 40), {}, QString("/a/x.png"), {}});
    QuickAccessCard* other = present({image(40, 40), {}, QString("/a/y.png"), {}});
    other->close();
    manager().savedFileRenamed("/a/x.png", "/a/Title.png");
    manager().savedFileRenamed("/a/y.png", "/a/Other.png");
    EXPECT_EQ(card->entry().savedURL, QString("/a/Title.png"));
    // The entry was closed before the rename, so restoring it later must find the new path.
    EXPECT_EQ(manager().recentlyClosed().last().savedURL, QString("/a/Other.png"));
}

} // namespace
