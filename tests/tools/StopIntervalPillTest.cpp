#include "tools/StopIntervalPill.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The pill stands in a corner of the screen while the count grows: it is sized once for the
// last count, so each new frame changes its text, not its place.
TEST(StopIntervalPill, KeepsItsCornerWhileTheCountGrows) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area(10, 20, 100, 80);
    struct Case {
        QString widest;
        QStringList counts;
    };
    const Case cases[] = {
        {"10/10", {"1/10", "9/10", "10/10"}},
        // A run without an end may outgrow the reserved digits: the pill widens and is
        // placed again, still inside the screen.
        {"9999", {"1", "10000", "123456"}},
    };
    for (const Case& c : cases) {
        StopIntervalPill pill({});
        pill.setProgress(QString());
        pill.showBeside(area, c.widest);
        const QRect first = pill.geometry();
        for (const QString& count : c.counts) {
            pill.setProgress(count);
            const QRect now = pill.geometry();
            SCOPED_TRACE(count.toStdString());
            EXPECT_TRUE(screen->geometry().contains(now));
            EXPECT_FALSE(now.intersects(area));
            if (count.size() <= c.widest.size())
                EXPECT_EQ(now, first);
            else
                EXPECT_GT(now.width(), first.width());
        }
    }
}

} // namespace
